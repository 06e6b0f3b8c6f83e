#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// The whole percentage shown for a download's progress, rounded half away from zero
// (0.124 shows 12, 0.125 shows 13).
int wholePercent(double progress);

// The test-build toggle's hidden unlock: taps on the version label count towards
// tapsToUnlock; from the tap that reaches half of it (rounded up) the taps still
// needed are told, and the last one unlocks. Once unlocked, taps do nothing.
class TestBuildToggleTaps {
public:
    static inline const QString kUnlocked = QStringLiteral("Test builds option unlocked");

    TestBuildToggleTaps(int tapsToUnlock, bool unlocked) : tapsToUnlock_(tapsToUnlock), unlocked_(unlocked) {}

    // The message a tap shows, if any.
    std::optional<QString> tap();
    bool unlocked() const { return unlocked_; }

private:
    int tapsToUnlock_;
    bool unlocked_;
    int taps_ = 0;
};

// What a tap on the about footer's version line does on the settings screen: with
// test builds on it turns them off; otherwise the fifth tap in a row turns them on,
// and the third and fourth tell how many are still needed.
class FooterVersionTaps {
public:
    static constexpr int kTapsToUnlock = 5;
    static inline const QString kTurnedOff = QStringLiteral("Test builds turned off.");
    static inline const QString kTurnedOn = QStringLiteral(
        "Test builds unlocked — you'll be offered test releases. Tap the version again to turn them off.");

    struct Outcome {
        std::optional<QString> message;
        int messageMs = 0;
        // The test-build choice to make, if any.
        std::optional<bool> setTestBuilds;

        bool operator==(const Outcome&) const = default;
    };

    Outcome tap(bool testBuildsEnabled);

private:
    int taps_ = 0;
};

} // namespace ravelin
