#pragma once

#include "models/bar_pricing_config.h"

#include <optional>

namespace ravelin {

// The unit cost ex VAT a product without a recorded cost is taken to have, from its
// selling price inc VAT: a shop bottle's price / 1.44; a bar product's shot price ×
// the price divisor (1 when that is not above 0) / the shots of a 70 cl bottle (none
// when those are not above 0), by the given bar pricing or the built-in one. None
// without a price above 0.
std::optional<double> estimateCostFromPrice(
    std::optional<double> sellIncVat, bool barProduct, const BarPricingConfig& barPricing);
// The same with the built-in bar pricing.
std::optional<double> estimateCostFromPrice(std::optional<double> sellIncVat, bool barProduct);

} // namespace ravelin
