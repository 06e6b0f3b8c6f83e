#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/stock/suggested_item.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ravelin::restock {

// The offers of a restock line's variant, by variant id: the active catalogue rows
// mapped to the variant with a shop product and not marked not stocked, in catalogue
// order.
QHash<QString, QList<SupplierProduct>> reorderOffersByVariant(const QList<SupplierProduct>& activeRows);

// The suppliers among the offers whose reorder cart holds a line of the variant.
QStringList suppliersWithVariantInCart(const QList<SupplierProduct>& offers,
    const QMap<QString, QList<SupplierOrderLine>>& cart, const QString& variantId);

// A restock line put into one supplier's reorder cart from one of its offers.
struct ReorderCartAdd {
    QString supplierId;
    SupplierOrderLine line;
    bool byBottle = false;

    bool operator==(const ReorderCartAdd&) const = default;
};

// The cart line for the offer: by the bottle from a listed supplier that splits cases,
// else by the case; the quantity brings the variant's stock over every location up
// to the line's Min Stock (1 when it is there already).
ReorderCartAdd reorderCartAdd(const SupplierProduct& offer, const Supplier* supplier, const SuggestedItem& line);
// "Added 9 bottles to reorder cart", "Added 1 case to reorder cart".
QString reorderAddedMessage(const ReorderCartAdd& add);

} // namespace ravelin::restock
