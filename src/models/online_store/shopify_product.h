#pragma once

#include "models/online_store/supplier_mapping_entry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

class JsonTextWriter;

// The stock of one inventory item at one location. A quantity the store does not
// report reads as 0.
struct InventoryLevel {
    QString locationId;
    QString locationName;
    qint64 available = 0;
    qint64 onHand = 0;

    bool operator==(const InventoryLevel&) const = default;

    // Reads a level node; fails when "location" with its "id" and "name" is missing
    // or a value has the wrong kind.
    static InventoryLevel fromJson(const QJsonObject& node);
    QByteArray toJson() const;
    void writeJson(JsonTextWriter& out) const;
};

// One sellable variant with its inventory item.
struct ProductVariant {
    static inline const QString kDefaultTitle = QStringLiteral("Default Title");
    static inline const QString kZeroPrice = QStringLiteral("0.00");

    QString id;
    QString title = kDefaultTitle;
    std::optional<QString> sku;
    QString price = kZeroPrice; // decimal pounds
    std::optional<QString> compareAtPrice;
    std::optional<QString> barcode;
    QString inventoryItemId;
    bool tracked = true;
    std::optional<double> unitCost; // pounds
    QList<InventoryLevel> inventoryLevels;

    bool operator==(const ProductVariant&) const = default;

    // The available quantity at the location; 0 without a level there.
    qint64 availableAt(const QString& locationId) const;

    static ProductVariant fromJson(const QJsonObject& node);
    QByteArray toJson() const;
    void writeJson(JsonTextWriter& out) const;
};

// A catalogue product in the online store's node shape, with the shop's own
// product metafields of namespace "custom".
struct ShopifyProduct {
    static inline const QString kActive = QStringLiteral("ACTIVE");

    QString id;
    QString title;
    std::optional<QString> vendor;
    std::optional<QString> productType;
    QString status = kActive;
    std::optional<QString> imageUrl;
    std::optional<QString> suppliers; // supplier names joined by ", "
    std::optional<qint64> maxStockShop;
    std::optional<qint64> maxStockShopDecember;
    std::optional<qint64> minStock;
    std::optional<bool> stockValidated;
    QStringList tags;
    std::optional<QString> descriptionHtml;
    std::optional<QString> supplierMappingsJson; // the metafield's JSON text as stored
    QList<ProductVariant> variants;

    bool operator==(const ShopifyProduct&) const = default;

    // The valid mappings of the backup metafield, in order; empty when it is absent
    // or not a JSON list.
    QList<SupplierMappingEntry> supplierMappings() const;
    qint64 totalAvailableAt(const QString& locationId) const;

    // Reads a product node; fails with a readable message when "id" or "title" is
    // missing or any value has the wrong kind.
    static ShopifyProduct fromJson(const QJsonObject& node);
    QByteArray toJson() const;
    void writeJson(JsonTextWriter& out) const;
};

} // namespace ravelin
