#include "utils/stock/report_variant_figures.h"

#include "utils/suppliers/find_stock.h"

#include <algorithm>

namespace ravelin {

std::optional<CostSuggestion> cheapestSuggestion(const QList<SupplierOffer>& offers)
{
    // Found where it lies, so no offer is copied.
    const auto first = std::min_element(offers.cbegin(), offers.cend(), offerBefore);
    if (first == offers.cend() || !(first->bottleCost > 0))
        return std::nullopt;
    return CostSuggestion{first->bottleCost, first->supplierName};
}

std::optional<double> lowestBottleCost(const QList<SupplierOffer>& offers)
{
    if (offers.isEmpty())
        return std::nullopt;
    double lowest = offers.front().bottleCost;
    for (const SupplierOffer& offer : offers)
        lowest = std::min(lowest, offer.bottleCost);
    return lowest > 0 ? std::optional(lowest) : std::nullopt;
}

VariantSales variantSalesOf(const ReportCatalogue& catalogue, const SoldUnits& sold)
{
    VariantSales units;
    units.reserve(catalogue.stock.size());
    for (const ProductRecord& product : catalogue.products) {
        for (const ProductVariant& variant : product->variants) {
            const auto found = sold.constFind(variant.id);
            units.push_back(found == sold.constEnd() ? std::nullopt : std::optional(*found));
        }
    }
    return units;
}

VariantOffers variantOffersOf(const ReportCatalogue& catalogue, const RestockOffers& offers)
{
    VariantOffers figures(catalogue.stock.size());
    if (offers.isEmpty())
        return figures;
    size_t at = 0;
    for (const ProductRecord& product : catalogue.products) {
        for (const ProductVariant& variant : product->variants) {
            const auto found = offers.constFind(variant.id);
            if (found != offers.constEnd())
                figures[at] = {lowestBottleCost(*found), cheapestSuggestion(*found)};
            ++at;
        }
    }
    return figures;
}

} // namespace ravelin
