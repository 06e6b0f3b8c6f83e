#include "utils/suppliers/mapping_backup.h"

#include "models/online_store/shopify_product.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QSet>

namespace ravelin {

namespace {

bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString matchKey(const QString& supplierId, const QString& code, const QString& name)
{
    const QString trimmedCode = code.trimmed();
    return supplierId + QStringLiteral("::") + (trimmedCode.isEmpty() ? name.trimmed() : trimmedCode).toLower();
}

QString rowKey(const SupplierProduct& row)
{
    return matchKey(row.supplierId, row.supplierCode.value_or(QString()), row.supplierName);
}

} // namespace

SupplierMappingEntry mappingEntryOf(const SupplierProduct& row)
{
    return {row.supplierId, row.supplierCode.value_or(QString()), row.shopifyVariantId.value_or(QString()), row.supplierName};
}

MappingsByProduct groupEntriesByProduct(const QList<SupplierProduct>& rows)
{
    MappingsByProduct out;
    QHash<QString, qsizetype> at;
    for (const SupplierProduct& row : rows) {
        if (row.archived || !nonEmpty(row.shopifyProductId) || !nonEmpty(row.shopifyVariantId))
            continue;
        auto found = at.constFind(*row.shopifyProductId);
        if (found == at.constEnd()) {
            found = at.insert(*row.shopifyProductId, out.size());
            out.append({*row.shopifyProductId, {}});
        }
        out[*found].second.append(mappingEntryOf(row));
    }
    return out;
}

MappingRestoreResult reconcileMappingsFromShopify(const QList<SupplierProduct>& rows, const Catalogue& products)
{
    QHash<QString, QString> unmapped; // key → row id, a later row winning
    QSet<QString> mapped;
    for (const SupplierProduct& row : rows) {
        if (row.archived)
            continue;
        if (nonEmpty(row.shopifyProductId))
            mapped.insert(rowKey(row));
        else
            unmapped.insert(rowKey(row), row.id);
    }
    MappingRestoreResult result;
    QSet<QString> used;
    for (const ProductRecord& product : products) {
        const QList<SupplierMappingEntry> entries = product->supplierMappings();
        if (entries.isEmpty())
            continue;
        QSet<QString> variants;
        for (const ProductVariant& variant : product->variants)
            variants.insert(variant.id);
        for (const SupplierMappingEntry& entry : entries) {
            const QString key = matchKey(entry.s, entry.code, entry.n);
            const auto row = unmapped.constFind(key);
            // A variant the product no longer has would map the row to nothing that
            // reorders, stock checks or invoices can find.
            if (row != unmapped.constEnd() && !used.contains(*row) && variants.contains(entry.v)) {
                result.operations.append({*row, product->id, entry.v});
                used.insert(*row);
            } else if (mapped.contains(key)) {
                ++result.alreadyMapped;
            } else {
                ++result.unmatched;
            }
        }
    }
    return result;
}

} // namespace ravelin
