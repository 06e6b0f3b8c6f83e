#include "utils/stock/restock_reorder.h"

#include "utils/stock/reorder_qty.h"

namespace ravelin::restock {

QHash<QString, QList<SupplierProduct>> reorderOffersByVariant(const QList<SupplierProduct>& activeRows)
{
    QHash<QString, QList<SupplierProduct>> offers;
    for (const SupplierProduct& row : activeRows) {
        if (row.shopifyVariantId && row.shopifyProductId && !row.notStocked)
            offers[*row.shopifyVariantId].append(row);
    }
    return offers;
}

QStringList suppliersWithVariantInCart(const QList<SupplierProduct>& offers,
    const QMap<QString, QList<SupplierOrderLine>>& cart, const QString& variantId)
{
    QStringList suppliers;
    for (const SupplierProduct& offer : offers) {
        if (suppliers.contains(offer.supplierId))
            continue;
        const auto lines = cart.constFind(offer.supplierId);
        if (lines == cart.constEnd())
            continue;
        for (const SupplierOrderLine& held : *lines) {
            if (held.shopifyVariantId == variantId) {
                suppliers.append(offer.supplierId);
                break;
            }
        }
    }
    return suppliers;
}

ReorderCartAdd reorderCartAdd(const SupplierProduct& offer, const Supplier* supplier, const SuggestedItem& line)
{
    const int packSize = offer.packSize && *offer.packSize >= 1 ? int(*offer.packSize) : 1;
    const bool byBottle = ordersByBottle(supplier);
    const qint64 quantity = reorderSuggestedQty(byBottle, packSize, totalStockOf(line.variant), line.editedMinStock);
    double unitPrice = offer.price;
    if (byBottle)
        unitPrice = offer.bottleCost();
    ReorderCartAdd add;
    add.supplierId = offer.supplierId;
    add.byBottle = byBottle;
    add.line.supplierProductId = offer.id;
    add.line.shopifyVariantId = line.variantId();
    add.line.productName = line.product->title;
    if (line.variant.title != ProductVariant::kDefaultTitle)
        add.line.variantTitle = line.variant.title;
    add.line.supplierCode = offer.supplierCode;
    add.line.casesOrdered = int(quantity);
    add.line.unitPrice = unitPrice;
    add.line.packSize = byBottle ? 1 : packSize;
    return add;
}

QString reorderAddedMessage(const ReorderCartAdd& add)
{
    const int quantity = add.line.casesOrdered;
    return QStringLiteral("Added %1 %2%3 to reorder cart")
        .arg(quantity)
        .arg(add.byBottle ? QStringLiteral("bottle") : QStringLiteral("case"))
        .arg(quantity == 1 ? QString() : QStringLiteral("s"));
}

} // namespace ravelin::restock
