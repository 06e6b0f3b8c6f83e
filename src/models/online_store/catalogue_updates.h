#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// A new selling or compare-at price of one variant, as written to the online store.
struct PriceUpdate {
    QString productId;
    QString variantId;
    std::optional<QString> price; // decimal pounds; none leaves it unchanged
    std::optional<QString> compareAtPrice;
    // With no compare-at price given, removes the one the variant has.
    bool clearCompareAt = false;

    bool operator==(const PriceUpdate&) const = default;
};

// A variant's selling and compare-at prices as the online store holds them now, and when
// it last changed the variant.
struct VariantPrices {
    QString price; // decimal pounds
    std::optional<QString> compareAtPrice;
    QString updatedAt; // ISO-8601 as the store gives it; empty when it gives none

    bool operator==(const VariantPrices&) const = default;
};

// One inventory item's new unit cost in pounds.
struct UnitCostChange {
    QString inventoryItemId;
    double cost = 0;

    bool operator==(const UnitCostChange&) const = default;
};

// The stock-level metafields of one product.
struct StockLevelUpdate {
    QString productId;
    qint64 maxStockShop = 0;
    qint64 maxStockShopDecember = 0;
    qint64 minStock = 0;
    std::optional<bool> validated; // written only when given

    bool operator==(const StockLevelUpdate&) const = default;
};

// Units taken from (negative) or added to a variant's available stock at a location, as
// a sale made on this device took them.
struct VariantStockDelta {
    QString variantId;
    QString locationId;
    qint64 delta = 0;

    bool operator==(const VariantStockDelta&) const = default;
};

// A price change applied to the cached catalogue after a write elsewhere.
struct PricePatch {
    QString variantId;
    std::optional<QString> price;
    std::optional<QString> compareAtPrice;
    bool clearCompareAt = false;

    bool operator==(const PricePatch&) const = default;
};

} // namespace ravelin
