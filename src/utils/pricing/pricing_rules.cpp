/*
 * Converts between margins and shelf prices through the net price, sell ÷ 1.2, all in pounds held
 * as doubles. Results stay unrounded until roundPrice is applied. promoCandidates combines both
 * steps: it tests the current margin, works out a floor price, then rounds and sifts its offers.
 */
#include "utils/pricing/pricing_rules.h"

#include "models/stored_fields.h"
#include "utils/pence.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ravelin::pricing {

namespace {

constexpr double kFloorMargin = 0.25;
constexpr double kFallbackMargin = 0.30;
constexpr double kMostMargin = 0.99;
constexpr double kLeastSaving = 0.25;

} // namespace

QString roundModeLabel(RoundMode mode)
{
    switch (mode) {
    case RoundMode::none:
        return QStringLiteral("None");
    case RoundMode::p25:
        return QStringLiteral("25p");
    case RoundMode::p50:
        return QStringLiteral("50p");
    case RoundMode::p1:
        return QStringLiteral("\u00a31");
    }
    return {};
}

std::optional<RoundMode> roundModeFromName(const QString& name)
{
    return stored::enumFromName<RoundMode>(name, kRoundModeNames);
}

std::optional<double> grossMarginFraction(double sell, double cost)
{
    const double net = sell / kVatFactor;
    // Written as a negated test so that NaN is refused along with zero and negative prices.
    if (!(net > 0))
        return std::nullopt;
    return (net - cost) / net;
}

double sellForMarginPct(double cost, double margin)
{
    // The upper bound keeps the divisor at 0.01 or more, so a margin of 1 cannot divide by zero.
    const double m = std::clamp(margin, 0.0, kMostMargin);
    return cost * kVatFactor / (1 - m);
}

double sellPreservingMargin(double currentSell, double oldCost, double newCost)
{
    const double net = currentSell / kVatFactor;
    // Selling at 12.00 with an old cost of 7.00 is 10.00 net and a margin of 0.30; a new cost of
    // 14.00 then gives 24.00.
    if (net > 0) {
        const double m = (net - oldCost) / net;
        if (m > 0 && m < 1)
            return sellForMarginPct(newCost, m);
    }
    return sellForMarginPct(newCost, kFallbackMargin);
}

double roundPrice(RoundMode mode, double price)
{
    double stepsPerPound = 100;
    switch (mode) {
    case RoundMode::none:
        stepsPerPound = 100;
        break;
    case RoundMode::p25:
        stepsPerPound = 4;
        break;
    case RoundMode::p50:
        stepsPerPound = 2;
        break;
    case RoundMode::p1:
        stepsPerPound = 1;
        break;
    }
    // At p50, 7.30 is 14.6 steps, which rounds to 15 and gives 7.50.
    return std::round(price * stepsPerPound) / stepsPerPound;
}

QList<PromoCandidate> promoCandidates(double cost, double currentPrice)
{
    if (!(cost > 0) || !(currentPrice > 0))
        return {};
    const std::optional<double> margin = grossMarginFraction(currentPrice, cost);
    if (!margin || !(*margin > kFloorMargin))
        return {};
    const double floor = roundPrice(RoundMode::p50, sellForMarginPct(cost, kFloorMargin));
    // The floor stands last, so a percentage offer at the same price wins and atFloor stays false:
    // cost 10.00 at 20.00 gives 18.00, 17.00 and 16.00, and the floor of 16.00 is dropped.
    const struct {
        double value;
        bool atFloor;
    } offers[] = {{currentPrice * 0.90, false}, {currentPrice * 0.85, false}, {currentPrice * 0.80, false}, {floor, true}};
    QList<PromoCandidate> candidates;
    QSet<qint64> takenPence;
    for (const auto& offer : offers) {
        const double p = roundPrice(RoundMode::p50, offer.value);
        // Rounding can lift an offer above the current price: 10 % off 0.90 is 0.81, which becomes
        // 1.00 and is dropped here.
        if (p < floor || !(p < currentPrice) || currentPrice - p < kLeastSaving)
            continue;
        // Duplicates are compared in whole pence, not as doubles.
        const qint64 inPence = pence::fromPounds(p);
        if (takenPence.contains(inPence))
            continue;
        takenPence.insert(inPence);
        candidates.append({p, grossMarginFraction(p, cost).value_or(0), currentPrice - p, offer.atFloor});
    }
    std::sort(candidates.begin(), candidates.end(),
        [](const PromoCandidate& a, const PromoCandidate& b) { return a.saving < b.saving; });
    return candidates;
}

} // namespace ravelin::pricing
