#include "utils/sales/channel_costs.h"

#include "models/online_store/shopify_order.h"
#include "utils/cost_estimate.h"

#include <memory>

namespace ravelin {

ChannelCosts::ChannelCosts(const Catalogue& catalogue, const BarIdentity& barIdentity, BarPricingConfig barPricing)
    : barPricing_(std::move(barPricing))
{
    const BarMatcher bar(barIdentity);
    for (const ProductRecord& product : catalogue) {
        const bool isBar = bar.isBarTitle(product->title) || bar.hasBarTag(product->tags);
        for (const ProductVariant& variant : product->variants) {
            Variant costs;
            costs.unitCost = variant.unitCost && *variant.unitCost > 0 ? *variant.unitCost : 0;
            costs.retail = poundsOf(variant.price);
            costs.retailEstimate = estimateCostFromPrice(costs.retail, isBar, barPricing_).value_or(0);
            costs.isBar = isBar;
            variants_.insert(variant.id, costs);
        }
    }
}

double ChannelCosts::estimate(const Variant& variant, double price) const
{
    if (price == variant.retail)
        return variant.retailEstimate;
    return estimateCostFromPrice(price, variant.isBar, barPricing_).value_or(0);
}

std::optional<UnitCost> ChannelCosts::costOf(const std::optional<QString>& variantId, double unitPrice) const
{
    if (!variantId)
        return std::nullopt;
    const auto found = variants_.constFind(*variantId);
    if (found == variants_.constEnd())
        return std::nullopt;
    const Variant& variant = *found;
    if (variant.unitCost > 0)
        return UnitCost{variant.unitCost, false};
    const double price = unitPrice > 0 ? unitPrice : variant.retail;
    if (!(price > 0))
        return std::nullopt;
    return UnitCost{estimate(variant, price), true};
}

CostLookup ChannelCosts::lookup() const
{
    return [costs = std::make_shared<const ChannelCosts>(*this)](const std::optional<QString>& variantId,
               double unitPrice) { return costs->costOf(variantId, unitPrice); };
}

} // namespace ravelin
