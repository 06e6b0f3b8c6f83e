/*
 * Works out what one bottle gives the bar: shots poured, shot price and shot cost. Amounts come in
 * through ExactDecimal, travel as unreduced fractions of a pound in 128-bit integers, and are
 * rounded only when they leave as whole pence or ten-thousandths. Price and cost are both taken
 * from the same scaled base, so neither inherits the other's rounding.
 */
#include "services/bar/bar_shot_pricing.h"

#include "models/online_store/shopify_product.h"
#include "utils/exact_decimal.h"

#include <limits>

namespace ravelin {

namespace {

// Wide enough that the products of prices, sizes, counts and the divisor's digits
// never overflow before the one rounding.
using Wide = __int128;

// The range is symmetric: the lowest qint64 is never returned, so a caller can flip the sign of a
// result, as shotPriceText does, without overflow.
qint64 saturated(Wide value)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    return value > most ? most : value < -most ? -most : qint64(value);
}

// numerator ÷ denominator (above 0), rounded half away from zero.
qint64 roundedQuotient(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    // Adding half the denominator before the truncating division rounds halves up on the
    // magnitude: 5 ÷ 2 gives (10 + 2) / 4 = 3, and the sign put back makes -5 ÷ 2 give -3.
    const Wide quotient = (2 * magnitude + denominator) / (2 * denominator);
    return saturated(negative ? -quotient : quotient);
}

// An exact fraction of pounds.
struct Pounds {
    Wide numerator = 0;
    Wide denominator = 1;
};

} // namespace

QString BarShotPricing::shotPriceText() const
{
    const qint64 magnitude = shotPricePence < 0 ? -shotPricePence : shotPricePence;
    return QStringLiteral("%1%2.%3")
        .arg(shotPricePence < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 BarShotPricing::perShotCostPence() const { return roundedQuotient(perShotCostTenThousandths, 100); }

qint64 retailPence(const QString& priceText)
{
    const std::optional<ExactDecimal> price = readExactDecimal(priceText);
    return price ? price->scaledTo(2) : 0;
}

std::optional<qint64> costTenThousandths(std::optional<double> unitCost)
{
    if (!unitCost)
        return std::nullopt;
    const std::optional<ExactDecimal> cost = exactDecimalOf(*unitCost);
    if (!cost)
        return std::nullopt;
    return cost->scaledTo(4);
}

BarShotPricing computeBarShot(
    std::optional<qint64> unitCostTenThousandths, const BarPricingConfig& config, int sizeCl, qint64 retailPence)
{
    BarShotPricing pricing;
    pricing.shotsPerBottle = config.shotsForSizeCl(sizeCl);
    // At least 1, because this count multiplies the denominator of the cost, which must stay above
    // 0.
    const qint64 standardShots = std::max<qint64>(1, config.shotsForSizeCl(BarPricingConfig::kStandardSizeCl));

    Pounds base{retailPence, 100};
    if (config.base == PricingBase::cost) {
        if (unitCostTenThousandths)
            base = {*unitCostTenThousandths, 10000};
        else if (retailPence > 0)
            base = {retailPence, 144}; // retail ÷ 1.44, in pence ÷ 100
        else
            base = {0, 1};
    }
    // A 35 cl bottle at £14.00 becomes 1400 × 70 over 100 × 35, which is £28 for 70 cl.
    if (sizeCl > 0)
        base = {base.numerator * BarPricingConfig::kStandardSizeCl, base.denominator * sizeCl};

    Pounds price = base;
    if (config.priceDivisor > 0) {
        // A divisor of a billion or more leaves a price of nothing; one too small to
        // show in nine decimals divides by nothing.
        const std::optional<ExactDecimal> divisor = exactDecimalOf(config.priceDivisor);
        if (!divisor)
            price = {0, 1};
        else if (divisor->numerator > 0)
            price = {base.numerator * divisor->denominator(), base.denominator * divisor->numerator};
    }
    // A base of £28 with a divisor of 5 sells at 560 pence; with 28 standard shots it costs 10000
    // ten-thousandths, or £1.00.
    pricing.shotPricePence = roundedQuotient(price.numerator * 100, price.denominator);
    pricing.perShotCostTenThousandths = roundedQuotient(base.numerator * 10000, base.denominator * standardShots);
    return pricing;
}

BarShotPricing computeBarShot(const ProductVariant& bottle, const BarPricingConfig& config, int sizeCl)
{
    return computeBarShot(costTenThousandths(bottle.unitCost), config, sizeCl, retailPence(bottle.price));
}

} // namespace ravelin
