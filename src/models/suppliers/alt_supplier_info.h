#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ravelin {

struct SupplierProduct;

// Another supplier's offer for a shop variant, shown beside a row or an order line.
struct AltSupplierInfo {
    QString supplierName; // the supplier's name, or its id when it is not listed
    double casePrice = 0; // pounds
    double bottlePrice = 0; // pounds
    std::optional<qint64> packSize;

    bool operator==(const AltSupplierInfo&) const = default;
};

// Which other suppliers' rows make offers: all of them, or only those the shop buys
// (rows marked not stocked left out).
enum class OfferRows { all, stockedOnly };

// For the supplier shown, each of the variant ids given that another supplier's row is
// mapped to, with one offer per such row in catalogue order. Names come from the
// suppliers' names by id; a supplier without one goes under its id.
QHash<QString, QList<AltSupplierInfo>> altSuppliersByVariant(const QList<SupplierProduct>& rows,
    const QString& shownSupplierId, const QHash<QString, QString>& supplierNames, const QSet<QString>& variantIds,
    OfferRows which = OfferRows::all);

// "Name £9.50/btl (£57.00/cs6)", the bracket only with a pack size.
QString altSupplierText(const AltSupplierInfo& offer);

// For each offer, whether it is among the cheapest per bottle and cheaper than the row's
// own price per bottle, compared in whole pence as the prices are shown.
QList<bool> offersBeating(double ownBottlePrice, const QList<AltSupplierInfo>& offers);
// The first offer that beats the row's own price per bottle; none when no offer does.
std::optional<AltSupplierInfo> cheaperOffer(double ownBottlePrice, const QList<AltSupplierInfo>& offers);

} // namespace ravelin
