#include "utils/suppliers/catalogue_mapping.h"

#include "models/online_store/shopify_product.h"
#include "utils/money_text.h"

#include <QStringList>

namespace ravelin {

std::optional<MappedShopVariant> mappedShopVariantOf(const SupplierProduct& row, const Catalogue& products)
{
    if (!row.shopifyProductId)
        return std::nullopt;
    for (const ProductRecord& product : products) {
        if (product->id != *row.shopifyProductId)
            continue;
        MappedShopVariant mapped{product, std::nullopt};
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            if (row.shopifyVariantId && product->variants[i].id == *row.shopifyVariantId) {
                mapped.variantIndex = i;
                break;
            }
        }
        return mapped;
    }
    return std::nullopt;
}

QString supplierPriceLine(const SupplierProduct& row)
{
    const auto pounds = [](double value) { return QStringLiteral("£") + money::fixed(value, 2); };
    QString casePrice = pounds(row.price) + QStringLiteral(" case");
    if (row.packSize)
        casePrice += QStringLiteral(" (%1)").arg(*row.packSize);
    QStringList parts{casePrice, pounds(row.bottleCost()) + QStringLiteral("/btl")};
    if (row.rrp)
        parts.append(QStringLiteral("RRP ") + pounds(*row.rrp));
    return parts.join(QStringLiteral("  ·  "));
}

QStringList supplierPriceParts(const SupplierProduct& row)
{
    const auto pounds = [](double value) { return QStringLiteral("£") + money::fixed(value, 2); };
    QStringList parts;
    if (row.supplierCode && !row.supplierCode->isEmpty())
        parts.append(*row.supplierCode);
    QString casePrice = pounds(row.price);
    if (row.packSize)
        casePrice += QStringLiteral("/cs") + QString::number(*row.packSize);
    parts.append(casePrice);
    parts.append(pounds(row.bottleCost()) + QStringLiteral("/btl"));
    if (row.rrp)
        parts.append(QStringLiteral("RRP ") + pounds(*row.rrp));
    return parts;
}

QSet<QString> variantIdsTakenBesides(const QList<SupplierProduct>& catalogue, const SupplierProduct& row)
{
    QSet<QString> taken;
    for (const SupplierProduct& other : catalogue) {
        if (other.supplierId == row.supplierId && other.id != row.id && other.shopifyVariantId
            && !other.shopifyVariantId->isEmpty())
            taken.insert(*other.shopifyVariantId);
    }
    return taken;
}

std::optional<SupplierProduct> existingMappingFor(const QList<SupplierProduct>& catalogue, const QString& supplierId,
    const QString& variantId, const QString& rowId)
{
    for (const SupplierProduct& row : catalogue) {
        if (row.supplierId == supplierId && row.id != rowId && row.shopifyVariantId == variantId)
            return row;
    }
    return std::nullopt;
}

} // namespace ravelin
