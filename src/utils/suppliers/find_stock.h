#pragma once

#include "models/online_store/catalogue.h"
#include "models/price_basis.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One supplier's price for an item, from one catalogue row.
struct SupplierOffer {
    QString supplierId;
    QString supplierName; // the supplier's name, or its id when the list lacks it
    QString productName; // the row's name for the product
    double casePrice = 0;
    double bottleCost = 0;
    std::optional<double> rrp;
    std::optional<int> packSize;
    std::optional<QString> supplierCode;

    bool operator==(const SupplierOffer&) const = default;

    static SupplierOffer fromRow(const SupplierProduct& row, const QHash<QString, QString>& supplierNames);
};

// Find Stock's status of an item.
enum class FindStockStatus { inStock, oos, unstocked };

enum class FindStockSort { nameAsc, cheapestCost, sellingLowHigh, marginHighLow };
// "Name A–Z", "Cheapest cost", "Selling low→high", "Best margin".
QString findStockSortLabel(FindStockSort sort);

// One result of Find Stock: a catalogue product the suppliers list, with every
// supplier's offer, joined to the shop's variant when its rows are mapped to one; or a
// shop variant no row is mapped to, without offers.
struct FindStockItem {
    QString key; // "v:<variant id>", or "n:<supplier id>:<code or name>:<unit size>"
    QString title;
    ProductRecord product; // none without a shop variant
    const ProductVariant* variant = nullptr; // inside product
    std::optional<QString> productType;
    std::optional<double> shopPrice;
    qint64 totalStock = 0;
    FindStockStatus status = FindStockStatus::unstocked;
    QList<SupplierOffer> offers; // cheapest per bottle first

    // The same product record and variant (by identity) and equal figures.
    bool operator==(const FindStockItem&) const = default;

    std::optional<double> bestBottleCost() const;
    std::optional<double> bestRrp() const;
    // The margin per bottle at the shop price net of VAT over the cheapest cost.
    std::optional<double> potentialMargin() const;
    std::optional<double> bandValue(PriceBasis basis) const;
};

// The sum of the available stock over all of the variant's levels.
qint64 variantTotalStock(const ProductVariant& variant);

// Offers in price order: cheapest per bottle first, then by supplier name ignoring
// case, then by supplier id.
bool offerBefore(const SupplierOffer& a, const SupplierOffer& b);

// Every catalogue row given, grouped into items (all suppliers' rows mapped to one
// variant make one item; unmapped rows join rows of the same supplier with the same
// code, or name, and unit size), in the order of their first row; then every shop
// variant no row is mapped to, in catalogue order.
QList<FindStockItem> buildFindStockItems(const QList<SupplierProduct>& rows, const Catalogue& products,
    const QHash<QString, QString>& supplierNames);

// A sorted copy; items without the sort's value go last.
QList<FindStockItem> sortFindStockItems(QList<FindStockItem> items, FindStockSort sort);

} // namespace ravelin
