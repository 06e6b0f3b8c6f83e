/*
 * Counts wrong PINs per user and turns the third into a timed lockout, measured by the clock the
 * provider hands in.
 */
#include "providers/pin_attempts.h"

#include "providers/device_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<PinAttempts>> pinAttemptsProvider(
    QStringLiteral("pinAttemptsProvider"),
    [](state::Ref& ref) { return std::make_shared<PinAttempts>(ref.read(clockProvider)); });

int PinAttempts::recordMiss(const QString& userId)
{
    Entry& entry = entries_[userId];
    ++entry.failed;
    if (entry.failed < kMaxAttempts)
        return kMaxAttempts - entry.failed;
    // Gives 30, 60, 120, 240 and 480 seconds, then 30 << 5 = 960 cut to 900. Capping the shift at
    // 5 keeps it from overflowing.
    const int seconds = std::min(kFirstLockoutSeconds << std::min(entry.lockouts, 5), kLongestLockoutSeconds);
    ++entry.lockouts;
    entry.lockedUntil = clock_().addSecs(seconds);
    return 0;
}

void PinAttempts::recordSuccess(const QString& userId) { entries_.remove(userId); }

int PinAttempts::secondsLeft(const QString& userId)
{
    const auto it = entries_.find(userId);
    if (it == entries_.end() || !it->lockedUntil.isValid())
        return 0;
    const qint64 ms = clock_().msecsTo(it->lockedUntil);
    // Rounds up, so 1 ms left still counts as 1 second and not as unlocked.
    if (ms > 0)
        return int((ms + 999) / 1000);
    // The count restarts here, not in recordMiss, so this must be called before the next miss is
    // recorded. The number of lockouts stays, which makes the next one longer.
    it->lockedUntil = QDateTime();
    it->failed = 0;
    return 0;
}

} // namespace ravelin
