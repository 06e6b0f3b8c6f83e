#include "find_stock_rows.h"

#include <QHash>

namespace bench {

using namespace ravelin;

QList<SupplierProduct> findStockRowsOver(const Catalogue& catalogue, int count, int suppliers)
{
    QList<SupplierProduct> rows;
    rows.reserve(count);
    const QDateTime imported(QDate(2026, 9, 1), QTime(9, 0));
    const auto add = [&](const QString& supplier, const QString& name, const ProductRecord& product,
                         const ProductVariant* variant) {
        SupplierProduct row;
        row.supplierId = supplier;
        row.priceListId = rows.size() % 7 == 0 ? SupplierProduct::kInvoiceImport : QStringLiteral("pl1");
        row.supplierName = name;
        row.supplierCode = QStringLiteral("C%1").arg(rows.size());
        row.price = 60 + rows.size() % 90;
        row.packSize = 6;
        row.unitSize = QStringLiteral("70cl");
        row.importedAt = imported.addDays(-(rows.size() % 200));
        if (variant) {
            row.shopifyProductId = product->id;
            row.shopifyVariantId = variant->id;
        }
        row.id = SupplierProduct::stableId(row.supplierId, row.supplierCode, row.supplierName, row.unitSize);
        rows.append(std::move(row));
    };
    int n = 0;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (rows.size() >= count)
                return rows;
            add(QStringLiteral("s%1").arg(n % suppliers), product->title, product, &variant);
            if (n % 4 == 0 && rows.size() < count)
                add(QStringLiteral("s%1").arg((n + 1) % suppliers), product->title, product, &variant);
            ++n;
        }
    }
    while (rows.size() < count)
        add(QStringLiteral("s%1").arg(rows.size() % suppliers), QStringLiteral("Unlisted %1").arg(rows.size()),
            nullptr, nullptr);
    return rows;
}

qint64 variantAndRowPass(const ravelin::Catalogue& catalogue, const QList<ravelin::SupplierProduct>& rows)
{
    QHash<QString, qint64> stock;
    for (const ravelin::ProductRecord& product : catalogue) {
        for (const ravelin::ProductVariant& variant : product->variants) {
            qint64 sum = 0;
            for (const ravelin::InventoryLevel& level : variant.inventoryLevels)
                sum += level.available;
            stock.insert(variant.id, sum);
        }
    }
    QHash<QString, QList<const ravelin::SupplierProduct*>> byVariant;
    for (const ravelin::SupplierProduct& row : rows) {
        if (row.shopifyVariantId)
            byVariant[*row.shopifyVariantId].append(&row);
    }
    return stock.size() + byVariant.size();
}

} // namespace bench
