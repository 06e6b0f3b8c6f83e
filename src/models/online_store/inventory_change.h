#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// A signed change of the available stock of one item at one location.
struct StockDelta {
    qint64 delta = 0;
    QString inventoryItemId;
    QString locationId;

    bool operator==(const StockDelta&) const = default;
};

// A counted quantity to set. With an expected quantity the store sets it only while it
// still holds that quantity; without one it overwrites whatever it holds.
struct StockLevelToSet {
    QString inventoryItemId;
    QString locationId;
    qint64 quantity = 0;
    std::optional<qint64> expectedQuantity;

    bool operator==(const StockLevelToSet&) const = default;
};

// Stock moved from one location to another.
struct InventoryMove {
    QString inventoryItemId;
    QString fromLocationId;
    QString toLocationId;
    qint64 quantity = 0;

    bool operator==(const InventoryMove&) const = default;
};

struct LocationQuantity {
    QString locationId;
    QString locationName;
    qint64 quantity = 0;

    bool operator==(const LocationQuantity&) const = default;
};

// The stock of one variant at every location it is stocked at.
struct VariantLocationStock {
    QString inventoryItemId; // empty when the variant has no inventory item
    QList<LocationQuantity> locations;

    bool operator==(const VariantLocationStock&) const = default;
};

} // namespace ravelin
