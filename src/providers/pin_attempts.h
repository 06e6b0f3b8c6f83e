#pragma once

#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace ravelin {

// Wrong PIN entries per staff user, kept for the life of the process, so that
// closing and reopening the PIN dialog neither resets the count nor ends a lockout.
// Three misses lock the user out: for 30 seconds the first time, then twice as long
// at each further lockout up to 15 minutes, until a correct PIN.
class PinAttempts {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kFirstLockoutSeconds = 30;
    static constexpr int kLongestLockoutSeconds = 900;

    explicit PinAttempts(std::function<QDateTime()> clock) : clock_(std::move(clock)) {}

    // Counts one miss; gives the attempts left, 0 when this miss started a lockout.
    int recordMiss(const QString& userId);
    // A correct PIN: the count and the lockout history are cleared.
    void recordSuccess(const QString& userId);
    // Whole seconds left of the user's lockout, rounded up; 0 when not locked. When a
    // lockout has run out the count starts again from 0.
    int secondsLeft(const QString& userId);
    int failedAttempts(const QString& userId) const { return entries_.value(userId).failed; }

private:
    struct Entry {
        int failed = 0;
        int lockouts = 0;
        QDateTime lockedUntil;
    };

    std::function<QDateTime()> clock_;
    QHash<QString, Entry> entries_;
};

extern const state::Provider<std::shared_ptr<PinAttempts>> pinAttemptsProvider;

} // namespace ravelin
