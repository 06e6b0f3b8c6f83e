#pragma once

#include "models/bar_identity.h"
#include "models/online_store/catalogue.h"
#include "utils/prefetch.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace ravelin {

// A catalogue with what the stock reports read of each product and variant worked out
// once, when the catalogue changes, so that a report built again for new sales, offers
// or a new filter reads numbers by position and sorts titles by comparing integers.
// Variants are numbered in catalogue order, product by product.
struct ReportCatalogue {
    Catalogue products;
    // By product: where its variants start in the variant numbering; one more entry
    // than products, the last the count of variants.
    std::vector<qsizetype> firstVariant;
    // By product: its title's place in the order of QString::compare(…,
    // Qt::CaseInsensitive); titles that compare equal share a place.
    std::vector<int> productTitleRank;
    // By variant, the same for the title shown (stockVariantTitle).
    std::vector<int> variantTitleRank;
    // By product: whether it is one of the bar's own, by the identity the keys were made
    // with.
    std::vector<bool> bar;
    // By variant: available, summed over every level.
    std::vector<qint64> stock;
    // By variant: its price in pounds, none when the text does not parse to a finite value.
    std::vector<std::optional<double>> price;
    // By variant: its recorded unit cost, as the variant holds it.
    std::vector<std::optional<double>> unitCost;
    // By variant: its overstock target (overstockTarget) in a month other than November
    // and December, and in those two.
    std::vector<qint64> target;
    std::vector<qint64> christmasTarget;
    // Every variant without a positive cost, in the numbering's order.
    struct Place {
        int product = 0;
        int variant = 0;
    };
    std::vector<Place> costMissing;
};

ReportCatalogue reportCatalogueOf(Catalogue products, const BarIdentity& barIdentity);

// Starts loading the use count of a product's record, for a report line about to share
// it: the count is held in the record's own allocation (makeProductRecord) just before
// the product, apart from every other product's, and a walk over many products would
// wait on each in turn.
inline void prefetchUseCount(const ProductRecord& product)
{
    prefetch(reinterpret_cast<const void*>(reinterpret_cast<quintptr>(product.get()) - 2 * sizeof(void*)));
}

} // namespace ravelin
