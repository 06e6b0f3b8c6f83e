/*
 * Works out units sold per variant from a sold tally and the catalogue, and converts the result to
 * and from compact JSON.
 */
#include "utils/stock/sold_units.h"

#include "platform/error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

SoldUnits soldUnitsOf(const SoldTally& tally, const Catalogue& catalogue)
{
    // Starts from the counts by variant id, so ids no longer in the catalogue keep their entries.
    SoldUnits units = tally.byVariantId;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (!variant.sku || variant.sku->isEmpty())
                continue;
            const qint64 bySku = tally.bySku.value(*variant.sku, 0);
            // The larger count replaces the other and is not added to it: 3 by id and 5 by SKU
            // give 5, not 8. A count of 0 adds no entry.
            if (bySku > units.value(variant.id, 0))
                units.insert(variant.id, bySku);
        }
    }
    return units;
}

QByteArray soldUnitsJson(const SoldUnits& units)
{
    QJsonObject object;
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SoldUnits> soldUnitsFromJson(const QByteArray& json)
{
    QJsonParseError problem;
    const QJsonDocument document = QJsonDocument::fromJson(json, &problem);
    if (problem.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("the sold units are not JSON: ") + problem.errorString());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SoldUnits units;
    units.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One bad value fails the whole read, so no partial result is returned.
        if (!it.value().isDouble())
            throw Error(QStringLiteral("the sold units of \"%1\" are not a number").arg(it.key()));
        // The cast cuts toward zero: 2.9 becomes 2.
        units.insert(it.key(), qint64(it.value().toDouble()));
    }
    return units;
}

} // namespace ravelin
