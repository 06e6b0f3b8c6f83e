#include "find_stock_rows.h"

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

} // namespace bench
