#pragma once

#include <QList>
#include <QString>

namespace ravelin {

// A signed change of the available stock of one item at one location.
struct StockDelta {
    qint64 delta = 0;
    QString inventoryItemId;
    QString locationId;

    bool operator==(const StockDelta&) const = default;
};

// A counted quantity to set, overwriting whatever the store holds.
struct StockLevelToSet {
    QString inventoryItemId;
    QString locationId;
    qint64 quantity = 0;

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
