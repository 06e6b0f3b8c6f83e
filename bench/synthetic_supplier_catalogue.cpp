#include "synthetic_supplier_catalogue.h"

#include <array>

using ravelin::Catalogue;
using ravelin::ProductRecord;
using ravelin::ProductVariant;
using ravelin::SupplierProduct;

namespace bench {

namespace {

const std::array<const char*, 8> kWords = {"Kestrel", "Glen Avon", "Old Harbour", "Ben Mor", "Islay Mist",
    "Copper Still", "Highland Oak", "River Spey"};
const std::array<const char*, 4> kStyles = {"Single Malt Scotch Whisky", "London Dry Gin", "Aged Dark Rum",
    "Small Batch Bourbon"};

QString supplierId(int supplier) { return QStringLiteral("S%1").arg(supplier); }

SupplierProduct rowOf(int supplier, int index, double price)
{
    const QString name = QStringLiteral("%1 %2 Year Old %3")
                             .arg(QLatin1String(kWords[size_t(index) % kWords.size()]))
                             .arg(8 + index % 17)
                             .arg(QLatin1String(kStyles[size_t(index / 8) % kStyles.size()]));
    SupplierProduct row = SupplierProduct::create({.supplierId = supplierId(supplier),
        .priceListId = QStringLiteral("pl-%1").arg(supplier),
        .supplierName = name,
        .supplierCode = QStringLiteral("%1-%2").arg(supplierId(supplier)).arg(index, 6, 10, QLatin1Char('0')),
        .price = price,
        .packSize = index % 3 == 0 ? 12 : 6,
        .unitSize = index % 5 == 0 ? QStringLiteral("1L") : QStringLiteral("70cl"),
        .bottlePrice = index % 4 == 0 ? std::optional<double>(price / 6) : std::nullopt,
        .rrp = 24.99 + index % 40,
        .abv = 40.0 + index % 8,
        .comments = QStringLiteral("Allocation only; minimum order two cases, delivery within five working days "
                                   "from the bonded warehouse, duty paid, price held until the end of the month.")});
    row.importedAt = QDateTime(QDate(2026, 11, 2), QTime(9, 30, 15, 250));
    return row;
}

} // namespace

QList<SupplierProduct> syntheticSupplierCatalogue(int rows, int variants)
{
    QList<SupplierProduct> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        SupplierProduct row = rowOf(i % kSyntheticSuppliers, i / kSyntheticSuppliers, 60 + i % 90);
        if (i % 5 != 4) {
            const int variant = i % variants;
            row.shopifyProductId = QStringLiteral("gid://shopify/Product/%1").arg(1'000'000 + variant / 2);
            row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(5'000'000 + variant);
        }
        row.notStocked = i % 97 == 0;
        out.append(row);
    }
    return out;
}

QList<SupplierProduct> syntheticPriceList(int supplier, int count)
{
    QList<SupplierProduct> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(rowOf(supplier, i, 65 + i % 80));
    return out;
}

QList<SupplierProduct> syntheticSupplierRowsOver(const Catalogue& shop, const QString& supplierId, int rows, int stride)
{
    QList<std::pair<QString, QString>> variants;
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants)
            variants.append({product->id, variant.id});
    }
    QList<SupplierProduct> generated = syntheticSupplierCatalogue(rows, int(variants.size()));
    for (qsizetype i = 0; i < generated.size(); ++i) {
        SupplierProduct& row = generated[i];
        row.supplierId = supplierId;
        if (row.shopifyProductId) {
            const auto& [product, variant] = variants.at((i * stride) % variants.size());
            row.shopifyProductId = product;
            row.shopifyVariantId = variant;
        }
    }
    return generated;
}

} // namespace bench
