/*
 * Counts taps on a version label and answers each with the message to show, if any. One counter
 * unlocks once and for good; the other starts afresh after each switch and leaves it to the caller
 * to apply the choice it returns.
 */
#include "update_checker/version_taps.h"

#include "utils/counted.h"

#include <cmath>

namespace ravelin {

namespace {

QString tapsStillNeeded(int remaining)
{
    return counted(remaining, QStringLiteral("more tap"), QStringLiteral("more taps")) + u'…';
}

} // namespace

int wholePercent(double progress) { return int(std::lround(progress * 100.0)); }

std::optional<QString> TestBuildToggleTaps::tap()
{
    if (unlocked_)
        return std::nullopt;
    ++taps_;
    if (taps_ >= tapsToUnlock_) {
        unlocked_ = true;
        return kUnlocked;
    }
    // With 7 taps to unlock, (7 + 1) / 2 is 4, so the fourth tap tells that 3 more are needed.
    if (taps_ >= (tapsToUnlock_ + 1) / 2)
        return tapsStillNeeded(tapsToUnlock_ - taps_);
    return std::nullopt;
}

FooterVersionTaps::Outcome FooterVersionTaps::tap(bool testBuildsEnabled)
{
    if (testBuildsEnabled) {
        taps_ = 0;
        return {kTurnedOff, 4000, false};
    }
    ++taps_;
    if (taps_ >= kTapsToUnlock) {
        taps_ = 0;
        return {kTurnedOn, 4000, true};
    }
    if (taps_ >= 3)
        return {tapsStillNeeded(kTapsToUnlock - taps_), 700, std::nullopt};
    return {};
}

} // namespace ravelin
