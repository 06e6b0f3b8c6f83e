#include "utils/suppliers/restock_offers.h"

#include <algorithm>

namespace ravelin {

RestockOffers offersByVariant(const QList<FindStockItem>& items)
{
    RestockOffers offers;
    for (const FindStockItem& item : items) {
        // The items hold their offers in price order already.
        if (item.variant && !item.offers.isEmpty())
            offers.insert(item.variant->id, item.offers);
    }
    return offers;
}

RestockOffers offersFromCatalogue(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames)
{
    // The shop variants without rows have no offers.
    return offersByVariant(findStockItemsOfRows(rows, products, supplierNames));
}

QList<SupplierOffer> sortOffers(QList<SupplierOffer> offers)
{
    std::stable_sort(offers.begin(), offers.end(), offerBefore);
    return offers;
}

std::optional<SupplierOffer> cheapestOffer(const QList<SupplierOffer>& offers)
{
    const auto cheapest = std::min_element(offers.cbegin(), offers.cend(), offerBefore);
    return cheapest == offers.cend() ? std::nullopt : std::optional<SupplierOffer>(*cheapest);
}

std::optional<SupplierOffer> offerFrom(const QList<SupplierOffer>& offers, const std::optional<QString>& supplierId)
{
    if (!supplierId)
        return std::nullopt;
    for (const SupplierOffer& offer : offers) {
        if (offer.supplierId == *supplierId)
            return offer;
    }
    return std::nullopt;
}

std::optional<DearerThanCheapest> dearerThanCheapest(
    const QList<SupplierOffer>& offers, const std::optional<QString>& supplierId)
{
    const std::optional<SupplierOffer> cheapest = cheapestOffer(offers);
    const std::optional<SupplierOffer> own = offerFrom(offers, supplierId);
    if (!cheapest || !own || cheapest->supplierId == own->supplierId)
        return std::nullopt;
    const double difference = own->bottleCost - cheapest->bottleCost;
    if (difference <= 0)
        return std::nullopt;
    return DearerThanCheapest{*cheapest, difference};
}

} // namespace ravelin
