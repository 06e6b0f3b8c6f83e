#include "utils/suppliers/mapping_backup.h"

#include "models/online_store/shopify_product.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/product_name_parser.h"

#include <QHash>
#include <QSet>

#include <optional>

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

MappingRestoreResult reconcileMappingsFromShopify(
    const QList<SupplierProduct>& rows, const Catalogue& products, const MappingConfig& config)
{
    QHash<QString, const SupplierProduct*> unmapped; // key → its last row
    QHash<QString, QList<const SupplierProduct*>> shared; // a key of several rows → all of them, in order
    QSet<QString> mapped;
    for (const SupplierProduct& row : rows) {
        if (row.archived)
            continue;
        const QString key = rowKey(row);
        if (nonEmpty(row.shopifyProductId)) {
            mapped.insert(key);
            continue;
        }
        const SupplierProduct*& last = unmapped[key];
        if (last) {
            QList<const SupplierProduct*>& several = shared[key];
            if (several.isEmpty())
                several.append(last);
            several.append(&row);
        }
        last = &row;
    }
    // Sizes are read only for keys of several rows.
    std::optional<ProductNameParser> parser;
    QHash<const SupplierProduct*, std::optional<int>> rowSizes;
    const auto sizeOfRow = [&](const SupplierProduct* row) {
        const auto known = rowSizes.constFind(row);
        if (known != rowSizes.cend())
            return *known;
        if (!parser)
            parser.emplace(config);
        return *rowSizes.insert(row, parser->fromSupplierProduct(*row).sizeMl);
    };
    MappingRestoreResult result;
    QSet<QString> used;
    for (const ProductRecord& product : products) {
        const QList<SupplierMappingEntry> entries = product->supplierMappings();
        if (entries.isEmpty())
            continue;
        QHash<QString, const ProductVariant*> variants;
        for (const ProductVariant& variant : product->variants)
            variants.insert(variant.id, &variant);
        for (const SupplierMappingEntry& entry : entries) {
            const QString key = matchKey(entry.s, entry.code, entry.n);
            const auto last = unmapped.constFind(key);
            const auto variant = variants.constFind(entry.v);
            // A variant the product no longer has would map the row to nothing that
            // reorders, stock checks or invoices can find.
            if (last == unmapped.constEnd() || variant == variants.constEnd()) {
                ++(mapped.contains(key) ? result.alreadyMapped : result.unmatched);
                continue;
            }
            const SupplierProduct* chosen = *last;
            // Rows of one key are told apart by their bottle sizes; without a size among
            // them they are one product listed twice, and the last stands for it.
            if (const auto several = shared.constFind(key); several != shared.constEnd()) {
                bool sized = false;
                for (const SupplierProduct* row : *several)
                    sized = sizeOfRow(row).has_value() || sized;
                if (sized) {
                    if (!parser)
                        parser.emplace(config);
                    const std::optional<int> wanted = parser->fromShopifyTitle(product->title, (*variant)->title).sizeMl;
                    chosen = nullptr;
                    int ofSize = 0;
                    for (const SupplierProduct* row : *several) {
                        if (wanted && sizeOfRow(row) == wanted) {
                            chosen = row;
                            ++ofSize;
                        }
                    }
                    if (ofSize != 1) {
                        ++result.needsReview;
                        continue;
                    }
                }
            }
            if (!used.contains(chosen->id)) {
                result.operations.append({chosen->id, product->id, entry.v});
                used.insert(chosen->id);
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
