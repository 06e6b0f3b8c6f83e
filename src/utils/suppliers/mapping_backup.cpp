#include "utils/suppliers/mapping_backup.h"

#include "models/online_store/shopify_product.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/product_name_parser.h"

#include <QHash>
#include <QSet>

#include <algorithm>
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
    QHash<QString, QList<const SupplierProduct*>> unmapped; // key → its rows, in order
    QSet<QString> mapped;
    for (const SupplierProduct& row : rows) {
        if (row.archived)
            continue;
        if (nonEmpty(row.shopifyProductId))
            mapped.insert(rowKey(row));
        else
            unmapped[rowKey(row)].append(&row);
    }
    // Sizes are read only when a key's rows or an entry need them.
    std::optional<ProductNameParser> parser;
    const auto sizeOfRow = [&](const SupplierProduct& row) {
        if (!parser)
            parser.emplace(config);
        return parser->fromSupplierProduct(row).sizeMl;
    };
    const auto sizeOfVariant = [&](const ShopifyProduct& product, const ProductVariant& variant) {
        if (!parser)
            parser.emplace(config);
        return parser->fromShopifyTitle(product.title, variant.title).sizeMl;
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
            const auto keyed = unmapped.constFind(key);
            const auto variant = variants.constFind(entry.v);
            // A variant the product no longer has would map the row to nothing that
            // reorders, stock checks or invoices can find.
            if (keyed == unmapped.constEnd() || variant == variants.constEnd()) {
                ++(mapped.contains(key) ? result.alreadyMapped : result.unmatched);
                continue;
            }
            // Rows of one key are told apart by their bottle sizes; without a size among
            // them they are one product listed twice, and the last stands for it.
            const QList<const SupplierProduct*>& candidates = *keyed;
            QList<std::optional<int>> sizes;
            for (const SupplierProduct* row : candidates)
                sizes.append(sizeOfRow(*row));
            const bool sized = std::any_of(sizes.cbegin(), sizes.cend(), [](const auto& size) { return size.has_value(); });
            const SupplierProduct* chosen = candidates.last();
            if (sized) {
                const std::optional<int> wanted = sizeOfVariant(*product, **variant);
                QList<const SupplierProduct*> ofSize;
                for (qsizetype i = 0; i < candidates.size(); ++i) {
                    if (candidates.size() == 1 ? (!wanted || !sizes[i] || sizes[i] == wanted) : (wanted && sizes[i] == wanted))
                        ofSize.append(candidates[i]);
                }
                chosen = ofSize.size() == 1 ? ofSize.first() : nullptr;
                if (!chosen) {
                    ++result.needsReview;
                    continue;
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
