#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A per-variant reorder rule; its document id is the variant id. The stored map always
// has all eight keys, the optional ones null when absent. A document without the
// titles or with non-integer levels cannot be read: fromMap throws ravelin::Error.
struct ReorderThreshold {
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
