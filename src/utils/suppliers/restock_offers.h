#pragma once

#include "utils/suppliers/find_stock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// Every shop variant's supplier offers, cheapest per bottle first; a variant without
// an offer has no entry.
using RestockOffers = QHash<QString, QList<SupplierOffer>>;

// How much dearer per bottle a supplier is than the cheapest offer.
struct DearerThanCheapest {
    SupplierOffer cheapest;
    double difference = 0;

    bool operator==(const DearerThanCheapest&) const = default;
};

// The offers of the catalogue rows given, by the shop variant they are mapped to, each
// variant's in price order as its Find Stock item holds them.
RestockOffers offersFromCatalogue(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames);

QList<SupplierOffer> sortOffers(QList<SupplierOffer> offers);
std::optional<SupplierOffer> cheapestOffer(const QList<SupplierOffer>& offers);
// The first offer of that supplier; none for no supplier.
std::optional<SupplierOffer> offerFrom(const QList<SupplierOffer>& offers, const std::optional<QString>& supplierId);
// The cheapest offer and the difference per bottle, when the supplier has an offer that
// is dearer than the cheapest one, of another supplier; otherwise none.
std::optional<DearerThanCheapest> dearerThanCheapest(
    const QList<SupplierOffer>& offers, const std::optional<QString>& supplierId);

} // namespace ravelin
