#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

namespace ravelin::platform {

// Failed sign-ins per e-mail address, kept in memory: a failure that makes
// kMaxFailures within kWindow refuses the address for kLockout. Attempts still
// running count towards the limit, so that parallel attempts cannot pass it.
class SignInAttempts {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::minutes kWindow{5};
    static constexpr std::chrono::seconds kLockout{60};

    explicit SignInAttempts(Clock clock) : clock_(std::move(clock)) {}

    // False when the address is refused now; otherwise the attempt is counted as
    // running until finish() reports its outcome.
    bool begin(const QString& key);
    void finish(const QString& key, bool succeeded);
    // An attempt that ended without an answer (the store failed) counts nothing.
    void abandon(const QString& key);

private:
    struct Entry {
        std::deque<std::chrono::steady_clock::time_point> failures;
        std::chrono::steady_clock::time_point lockedUntil{};
        int running = 0;
    };
    void prune(Entry& entry, std::chrono::steady_clock::time_point now) const;
    void dropIfIdle(const QString& key, const Entry& entry);

    Clock clock_;
    QHash<QString, Entry> entries_;
};

} // namespace ravelin::platform
