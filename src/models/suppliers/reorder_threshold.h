#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A per-variant reorder rule; its document id is the variant id. The stored map always
// has all eight keys, the optional ones null when absent. A document without the
// titles or with non-integer levels cannot be read: fromMap throws ravelin::Error.
struct ReorderThreshold {
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kProductTitle = QStringLiteral("productTitle");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kSku = QStringLiteral("sku");
    static inline const QString kInventoryItemId = QStringLiteral("inventoryItemId");
    static inline const QString kThreshold = QStringLiteral("threshold");
    static inline const QString kReorderQty = QStringLiteral("reorderQty");
    static inline const QString kSupplierId = QStringLiteral("supplierId");

    QString variantId;
    QString productTitle;
    QString variantTitle;
    std::optional<QString> sku;
    QString inventoryItemId;
    int threshold = 0;
    int reorderQty = 0;
    std::optional<QString> supplierId;

    bool operator==(const ReorderThreshold&) const = default;

    QVariantMap toMap() const;
    static ReorderThreshold fromMap(const QVariantMap& map);
};

} // namespace ravelin
