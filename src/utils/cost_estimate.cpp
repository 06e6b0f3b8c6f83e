/*
 * Estimates a product's unit cost from its selling price, by a fixed divisor for shop products and
 * by the bar pricing for bar products.
 */
#include "utils/cost_estimate.h"

#include <cmath>

namespace ravelin {

namespace {

// VAT at 20 % and a 20 % mark-up on the net price.
constexpr double kShopPriceToCost = 1.44;

} // namespace

std::optional<double> estimateCostFromPrice(
    std::optional<double> sellIncVat, bool barProduct, const BarPricingConfig& barPricing)
{
    // NaN needs the finiteness test, as it would pass the comparison with 0.
    if (!sellIncVat || !std::isfinite(*sellIncVat) || *sellIncVat <= 0)
        return std::nullopt;
    if (!barProduct)
        return *sellIncVat / kShopPriceToCost;
    const double divisor = barPricing.priceDivisor > 0 ? barPricing.priceDivisor : 1;
    const qint64 shots = barPricing.shotsForSizeCl(BarPricingConfig::kStandardSizeCl);
    if (shots <= 0)
        return std::nullopt;
    // A shot price of 7 with divisor 2 and 28 shots gives 0.5.
    return *sellIncVat * divisor / double(shots);
}

std::optional<double> estimateCostFromPrice(std::optional<double> sellIncVat, bool barProduct)
{
    static const BarPricingConfig builtIn;
    return estimateCostFromPrice(sellIncVat, barProduct, builtIn);
}

} // namespace ravelin
