#pragma once

#include "platform/box.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

// Wrong PIN entries per staff user, kept in the device's box "device_info" (one key
// per user, "pinAttempts/<user id>"), so that neither closing the PIN dialog nor
// restarting the program resets the count or ends a lockout. Three misses lock the
// user out: for 30 seconds the first time, then twice as long at each further lockout
// up to 15 minutes, until a correct PIN. A box that cannot be used is logged and the
// count is kept for the life of the process only.
class PinAttempts {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kFirstLockoutSeconds = 30;
    static constexpr int kLongestLockoutSeconds = 900;
    static inline const QString kBoxKeyPrefix = QStringLiteral("pinAttempts/");

    // Without a box the count lives in this object only.
    PinAttempts(std::function<QDateTime()> clock, std::optional<platform::Box> box = std::nullopt)
        : clock_(std::move(clock)), box_(std::move(box))
    {
    }

    // Counts one miss; gives the attempts left, 0 when this miss started a lockout.
    int recordMiss(const QString& userId);
    // A correct PIN: the count and the lockout history are cleared.
    void recordSuccess(const QString& userId);
    // Whole seconds left of the user's lockout, rounded up; 0 when not locked. When a
    // lockout has run out the count starts again from 0.
    int secondsLeft(const QString& userId);
    int failedAttempts(const QString& userId) { return entry(userId).failed; }

private:
    struct Entry {
        int failed = 0;
        int lockouts = 0;
        QDateTime lockedUntil;
    };

    Entry& entry(const QString& userId);
    void save(const QString& userId);
    void boxFailed(const std::exception& e);

    std::function<QDateTime()> clock_;
    std::optional<platform::Box> box_;
    QHash<QString, Entry> entries_;
};

extern const state::Provider<std::shared_ptr<PinAttempts>> pinAttemptsProvider;

} // namespace ravelin
