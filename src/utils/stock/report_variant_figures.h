#pragma once

#include "utils/stock/report_catalogue.h"
#include "utils/stock/sold_units.h"
#include "utils/suppliers/restock_offers.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ravelin {

// The cheapest supplier price held for a variant, and whose it is.
struct CostSuggestion {
    double cost = 0;
    QString from;

    bool operator==(const CostSuggestion&) const = default;
};

// The cheapest of the offers by offerBefore when its bottle cost is above 0; none for no
// offers or a cheapest at 0 or below, whatever the dearer ones cost.
std::optional<CostSuggestion> cheapestSuggestion(const QList<SupplierOffer>& offers);
// The lowest bottle cost among the offers when it is above 0.
std::optional<double> lowestBottleCost(const QList<SupplierOffer>& offers);

// The units sold in a window by the variant numbering of a ReportCatalogue: none where the
// variant has no entry. Made once when the sales or the catalogue change, so that a report
// reads them by position rather than by id.
using VariantSales = std::vector<std::optional<qint64>>;
VariantSales variantSalesOf(const ReportCatalogue& catalogue, const SoldUnits& sold);

// What a variant's supplier offers give the reports.
struct VariantOffer {
    std::optional<double> lowestCost; // lowestBottleCost
    std::optional<CostSuggestion> suggestion; // cheapestSuggestion
};
// The same by the variant numbering, made once when the offers or the catalogue change.
using VariantOffers = std::vector<VariantOffer>;
VariantOffers variantOffersOf(const ReportCatalogue& catalogue, const RestockOffers& offers);

} // namespace ravelin
