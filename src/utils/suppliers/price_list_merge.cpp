#include "utils/suppliers/price_list_merge.h"

#include <QHash>

namespace ravelin {

namespace {

bool nonEmptyText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A row found by its name is the same product only in the same bottle size (both
// without one counts): a 5cl row must not take the 70cl row's mapping.
QString nameAndSizeKey(const SupplierProduct& row)
{
    return row.supplierName.toLower() + QChar(0x1f) + row.unitSize.value_or(QString()).toLower();
}

} // namespace

PriceListMerge mergePriceList(
    const QList<SupplierProduct>& catalogue, const QString& priceListId, const QList<SupplierProduct>& rows)
{
    PriceListMerge result;
    if (rows.isEmpty())
        return result;
    const QString supplierId = rows.first().supplierId;

    // The supplier's rows by lower-case code and by lower-case name and size, untrimmed,
    // a later row winning, and by id (ids are made from the supplier's id, so no other
    // supplier's row can hold one of these).
    QHash<QString, qsizetype> byCode;
    QHash<QString, qsizetype> byName;
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const SupplierProduct& row = catalogue[i];
        if (row.supplierId != supplierId)
            continue;
        byId.insert(row.id, i);
        if (nonEmptyText(row.supplierCode))
            byCode.insert(row.supplierCode->toLower(), i);
        byName.insert(nameAndSizeKey(row), i);
    }

    QHash<QString, qsizetype> mergedAt;
    mergedAt.reserve(rows.size());
    result.merged.reserve(rows.size());
    result.before.reserve(rows.size());
    for (SupplierProduct row : rows) {
        qsizetype previous = -1;
        if (nonEmptyText(row.supplierCode))
            previous = byCode.value(row.supplierCode->toLower(), -1);
        if (previous < 0)
            previous = byName.value(nameAndSizeKey(row), -1);
        // The row of the same id is the same document: what it holds is kept even when
        // the look-up, which does not trim, missed it.
        const qsizetype held = byId.value(row.id, -1);
        for (const qsizetype source : {held, previous}) {
            if (source < 0)
                continue;
            const SupplierProduct& before = catalogue[source];
            if (!row.shopifyProductId && before.shopifyProductId)
                row.shopifyProductId = before.shopifyProductId;
            if (!row.shopifyVariantId && before.shopifyVariantId)
                row.shopifyVariantId = before.shopifyVariantId;
        }
        if (held >= 0 || previous >= 0) {
            row.notStocked = catalogue[held >= 0 ? held : previous].notStocked;
            row.archived = false;
        }
        const auto at = mergedAt.constFind(row.id);
        if (at != mergedAt.constEnd()) {
            result.merged[*at] = std::move(row);
        } else {
            mergedAt.insert(row.id, result.merged.size());
            result.before.append(held >= 0 ? std::optional(catalogue[held]) : std::nullopt);
            result.merged.append(std::move(row));
        }
    }

    // The merged rows the catalogue holds go in their places, the others at its end.
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const SupplierProduct& row = catalogue[i];
        if (row.supplierId != supplierId)
            continue;
        const auto at = mergedAt.constFind(row.id);
        if (at != mergedAt.constEnd()) {
            result.replaced.append({i, *at});
            result.supplierRows.append(result.merged[*at]);
            continue;
        }
        if (row.priceListId == priceListId && !row.archived)
            result.gone.append(row);
        result.supplierRows.append(row);
    }
    for (const SupplierProduct& row : result.merged) {
        if (!byId.contains(row.id))
            result.added.append(row);
    }
    result.supplierRows += result.added;
    return result;
}

void applyPriceListMerge(QList<SupplierProduct>& catalogue, const PriceListMerge& merge)
{
    for (const auto& [i, from] : merge.replaced)
        catalogue[i] = merge.merged[from];
    catalogue.append(merge.added);
}

} // namespace ravelin
