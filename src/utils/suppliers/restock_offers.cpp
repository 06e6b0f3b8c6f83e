#include "utils/suppliers/restock_offers.h"

#include <algorithm>
#include <vector>

namespace ravelin {

RestockOffers offersFromCatalogue(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames)
{
    // One slot per shop variant id, found through one index; a row mapped to a variant
    // the shop lacks gives no offer, and the shop variants without rows have none.
    qsizetype variants = 0;
    for (const ProductRecord& product : products)
        variants += product->variants.size();
    QHash<QString, qsizetype> slotOf; // one past the slot
    slotOf.reserve(variants);
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            qsizetype& slot = slotOf[variant.id];
            if (slot == 0)
                slot = slotOf.size();
        }
    }
    std::vector<QList<SupplierOffer>> offered(std::size_t(slotOf.size()));
    qsizetype listed = 0;
    for (const SupplierProduct& row : rows) {
        if (!row.shopifyVariantId || row.shopifyVariantId->isEmpty())
            continue;
        const auto slot = slotOf.constFind(*row.shopifyVariantId);
        if (slot == slotOf.cend())
            continue;
        QList<SupplierOffer>& offers = offered[std::size_t(*slot - 1)];
        listed += offers.isEmpty();
        offers.append(SupplierOffer::fromRow(row, supplierNames));
    }
    RestockOffers offers;
    offers.reserve(listed);
    for (auto slot = slotOf.cbegin(); slot != slotOf.cend(); ++slot) {
        QList<SupplierOffer>& variantOffers = offered[std::size_t(*slot - 1)];
        if (variantOffers.isEmpty())
            continue;
        std::sort(variantOffers.begin(), variantOffers.end(), offerBefore);
        offers.insert(slot.key(), std::move(variantOffers));
    }
    return offers;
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
