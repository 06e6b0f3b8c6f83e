/*
 * Counts recent failures and running attempts per key and locks a key that reaches the limit.
 */
#include "platform/auth/sign_in_attempts.h"

namespace ravelin::platform {

void SignInAttempts::prune(Entry& entry, std::chrono::steady_clock::time_point now) const
{
    // Failures are appended in time order, so the oldest is in front and the loop can stop at the
    // first recent one.
    while (!entry.failures.empty() && now - entry.failures.front() >= kWindow)
        entry.failures.pop_front();
}

bool SignInAttempts::begin(const QString& key)
{
    const auto now = clock_();
    Entry& entry = entries_[key];
    prune(entry, now);
    if (now < entry.lockedUntil)
        return false;
    // Running attempts count as possible failures: with a limit of 5, three failures and two
    // running refuse another. With none running, one try is let through once the lock has ended.
    if (entry.running > 0 && qsizetype(entry.failures.size()) + entry.running >= kMaxFailures)
        return false;
    ++entry.running;
    return true;
}

void SignInAttempts::finish(const QString& key, bool succeeded)
{
    const auto now = clock_();
    Entry& entry = entries_[key];
    --entry.running;
    if (succeeded) {
        entry.failures.clear();
    } else {
        entry.failures.push_back(now);
        prune(entry, now);
        if (qsizetype(entry.failures.size()) >= kMaxFailures)
            entry.lockedUntil = now + kLockout;
    }
    dropIfIdle(key, entry);
}

void SignInAttempts::abandon(const QString& key)
{
    Entry& entry = entries_[key];
    --entry.running;
    dropIfIdle(key, entry);
}

void SignInAttempts::dropIfIdle(const QString& key, const Entry& entry)
{
    // Removal invalidates the caller's entry reference, so this must be its last step.
    if (entry.running == 0 && entry.failures.empty())
        entries_.remove(key);
}

} // namespace ravelin::platform
