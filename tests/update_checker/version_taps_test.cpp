/*
 * Replays taps on the version text and checks, tap by tap, which message appears and when test
 * builds switch, then the rounding of percentages.
 */
#include "update_checker/version_taps.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(VersionTaps, TheToggleUnlocksOnTheFifthTapAndTellsTheTapsLeft)
{
    TestBuildToggleTaps taps(5, false);
    const std::optional<QString> expected[] = {
        std::nullopt, std::nullopt, QStringLiteral("2 more taps…"), QStringLiteral("1 more tap…"),
        TestBuildToggleTaps::kUnlocked, std::nullopt};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(taps.tap(), expected[i]) << "tap " << i + 1;
    EXPECT_TRUE(taps.unlocked());

    TestBuildToggleTaps alreadyOn(5, true);
    EXPECT_EQ(alreadyOn.tap(), std::nullopt);
    // Half of an odd count is rounded up: with 3 the second tap tells.
    TestBuildToggleTaps three(3, false);
    EXPECT_EQ(three.tap(), std::nullopt);
    EXPECT_EQ(three.tap(), QStringLiteral("1 more tap…"));
}

TEST(VersionTaps, TheFooterTurnsTestBuildsOnAfterFiveTapsAndOffWithOne)
{
    using O = FooterVersionTaps::Outcome;
    FooterVersionTaps taps;
    bool enabled = false;
    const O expected[] = {
        {},
        {},
        {QStringLiteral("2 more taps…"), 700, std::nullopt},
        {QStringLiteral("1 more tap…"), 700, std::nullopt},
        {FooterVersionTaps::kTurnedOn, 4000, true},
        {FooterVersionTaps::kTurnedOff, 4000, false},
        {},
        {},
        {QStringLiteral("2 more taps…"), 700, std::nullopt},
        {QStringLiteral("1 more tap…"), 700, std::nullopt},
        {FooterVersionTaps::kTurnedOn, 4000, true},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        // The footer counter is told the setting on each tap and only answers with a change, so
        // the loop applies it as a caller must. The tap that turns test builds off does not count
        // towards the next five: taps 7 and 8 are silent again.
        const O got = taps.tap(enabled);
        EXPECT_EQ(got, expected[i]) << "tap " << i + 1;
        if (got.setTestBuilds)
            enabled = *got.setTestBuilds;
    }
}

TEST(VersionTaps, PercentagesRoundHalfAwayFromZero)
{
    EXPECT_EQ(wholePercent(0.124), 12);
    // 0.125 is exact in binary, so 12.5 is a true half; rounding halves to even would give 12.
    EXPECT_EQ(wholePercent(0.125), 13);
    EXPECT_EQ(wholePercent(0.0), 0);
    EXPECT_EQ(wholePercent(1.0), 100);
}

} // namespace
