/*
 * Turns other suppliers' catalogue rows into offers for the same shop variants and finds those
 * cheaper than a row's own price. altSuppliersByVariant groups the rows into lists, and
 * offersBeating marks the winners in such a list by position. cheaperOffer reads those marks to
 * return one offer, so both keep to the same idea of cheaper. Prices stay in pounds and become
 * pence only to be compared or shown.
 */
#include "models/suppliers/alt_supplier_info.h"

#include "models/suppliers/supplier_product.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

QHash<QString, QList<AltSupplierInfo>> altSuppliersByVariant(const QList<SupplierProduct>& rows,
    const QString& shownSupplierId, const QHash<QString, QString>& supplierNames, const QSet<QString>& variantIds,
    OfferRows which)
{
    QHash<QString, QList<AltSupplierInfo>> out;
    for (const SupplierProduct& row : rows) {
        // isMapped is tested before the variant id is dereferenced, so this order must stay.
        if (row.supplierId == shownSupplierId || !row.isMapped() || !variantIds.contains(*row.shopifyVariantId))
            continue;
        if (which == OfferRows::stockedOnly && row.notStocked)
            continue;
        out[*row.shopifyVariantId].append(AltSupplierInfo{
            supplierNames.value(row.supplierId, row.supplierId), row.price, row.bottleCost(), row.packSize});
    }
    return out;
}

QString altSupplierText(const AltSupplierInfo& offer)
{
    QString text = offer.supplierName + QStringLiteral(" ") + money::pounds(pence::fromPounds(offer.bottlePrice))
        + QStringLiteral("/btl");
    if (offer.packSize)
        text += QStringLiteral(" (") + money::pounds(pence::fromPounds(offer.casePrice)) + QStringLiteral("/cs")
            + QString::number(*offer.packSize) + u')';
    return text;
}

QList<bool> offersBeating(double ownBottlePrice, const QList<AltSupplierInfo>& offers)
{
    QList<bool> marks(offers.size(), false);
    if (offers.isEmpty())
        return marks;
    const qint64 own = pence::fromPounds(ownBottlePrice);
    qint64 lowest = pence::fromPounds(offers.front().bottlePrice);
    for (const AltSupplierInfo& offer : offers)
        lowest = std::min(lowest, pence::fromPounds(offer.bottlePrice));
    for (qsizetype i = 0; i < offers.size(); ++i) {
        const qint64 price = pence::fromPounds(offers[i].bottlePrice);
        // Ties share the mark: with an own price of 9.50 and offers of 9.00, 9.20 and 9.00 the
        // marks are true, false, true. With an own price of 9.00 none is set, since equal is not
        // cheaper.
        marks[i] = price == lowest && price < own;
    }
    return marks;
}

std::optional<AltSupplierInfo> cheaperOffer(double ownBottlePrice, const QList<AltSupplierInfo>& offers)
{
    const QList<bool> marks = offersBeating(ownBottlePrice, offers);
    const auto first = std::find(marks.cbegin(), marks.cend(), true);
    if (first == marks.cend())
        return std::nullopt;
    return offers[first - marks.cbegin()];
}

} // namespace ravelin
