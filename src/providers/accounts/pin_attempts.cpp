/*
 * Counts wrong PIN entries per user and times the lockouts they cause. entry() loads a user's
 * record from the box on first use, entries_ holds it from then on, and save() writes changes
 * back. After a box failure the same calls work on memory alone. secondsLeft() also ends a lockout
 * by resetting the count, so call it before recordMiss(): otherwise the first miss after a lockout
 * starts another.
 */
#include "providers/accounts/pin_attempts.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <QVariantMap>

#include <algorithm>

namespace ravelin {

namespace {

const QString kFailed = QStringLiteral("failed");
const QString kLockouts = QStringLiteral("lockouts");
const QString kLockedUntil = QStringLiteral("lockedUntil");

} // namespace

const state::Provider<std::shared_ptr<PinAttempts>> pinAttemptsProvider(
    QStringLiteral("pinAttemptsProvider"), [](state::Ref& ref) {
        std::optional<platform::Box> box;
        if (platform::BoxStore* boxes = ref.read(boxStoreProvider))
            box = boxes->box(QStringLiteral("device_info"));
        return std::make_shared<PinAttempts>(ref.read(clockProvider), std::move(box));
    });

// The reference points into entries_ and may dangle once another user is inserted, so don't keep
// it.
PinAttempts::Entry& PinAttempts::entry(const QString& userId)
{
    auto it = entries_.find(userId);
    if (it != entries_.end())
        return *it;
    Entry loaded;
    if (box_) {
        try {
            const QVariantMap stored = box_->get(kBoxKeyPrefix + userId).toMap();
            // Missing values read as 0, and damaged ones are brought into range before any
            // arithmetic uses them.
            loaded.failed = int(std::clamp<qint64>(stored.value(kFailed).toLongLong(), 0, kMaxAttempts));
            loaded.lockouts = int(std::clamp<qint64>(stored.value(kLockouts).toLongLong(), 0, 64));
            if (stored.contains(kLockedUntil)) {
                // A clock put back since cannot lengthen a lockout beyond the longest.
                const QDateTime latest = clock_().addSecs(kLongestLockoutSeconds);
                loaded.lockedUntil
                    = std::min(QDateTime::fromMSecsSinceEpoch(stored.value(kLockedUntil).toLongLong()), latest);
            }
        } catch (const std::exception& e) {
            boxFailed(e);
        }
    }
    return *entries_.insert(userId, loaded);
}

void PinAttempts::save(const QString& userId)
{
    if (!box_)
        return;
    try {
        const auto it = entries_.constFind(userId);
        // No entry means recordSuccess() has removed it, so the stored record goes too.
        if (it == entries_.cend()) {
            box_->remove(kBoxKeyPrefix + userId);
            return;
        }
        QVariantMap stored{{kFailed, qint64(it->failed)}, {kLockouts, qint64(it->lockouts)}};
        if (it->lockedUntil.isValid())
            stored.insert(kLockedUntil, it->lockedUntil.toMSecsSinceEpoch());
        box_->put(kBoxKeyPrefix + userId, stored);
    } catch (const std::exception& e) {
        boxFailed(e);
    }
}

void PinAttempts::boxFailed(const std::exception& e)
{
    platform::CrashLog::record(
        QStringLiteral("Wrong PIN entries are counted for this run only: ") + errorMessage(e), QString(),
        QStringLiteral("pin-attempts"));
    // Later loads and saves skip the box, so the failure is logged once.
    box_.reset();
}

int PinAttempts::recordMiss(const QString& userId)
{
    Entry& e = entry(userId);
    ++e.failed;
    int left = kMaxAttempts - e.failed;
    if (left <= 0) {
        // Lockouts run 30, 60, 120, 240 and 480 seconds; the sixth gives 30 << 5 = 960, cut to
        // 900. Capping the shift at 5 keeps a long history from overflowing the int.
        const int seconds = std::min(kFirstLockoutSeconds << std::min(e.lockouts, 5), kLongestLockoutSeconds);
        ++e.lockouts;
        e.lockedUntil = clock_().addSecs(seconds);
        left = 0;
    }
    save(userId);
    return left;
}

void PinAttempts::recordSuccess(const QString& userId)
{
    entries_.remove(userId);
    save(userId);
}

int PinAttempts::secondsLeft(const QString& userId)
{
    Entry& e = entry(userId);
    if (!e.lockedUntil.isValid())
        return 0;
    const qint64 ms = clock_().msecsTo(e.lockedUntil);
    // Rounding up gives 1 for a single millisecond left and 2 for 1001, so 0 is never reported
    // while locked.
    if (ms > 0)
        return int((ms + 999) / 1000);
    // The lockouts count is kept, so the next lockout is still longer; only a correct PIN clears
    // it.
    e.lockedUntil = QDateTime();
    e.failed = 0;
    save(userId);
    return 0;
}

} // namespace ravelin
