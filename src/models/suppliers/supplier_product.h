#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// One row of a supplier's catalogue (price list).
struct SupplierProduct {
    QString id;
    QString supplierId;

    bool operator==(const SupplierProduct&) const = default;

    QVariantMap toMap() const;
    static SupplierProduct fromMap(const QVariantMap& map);
};

} // namespace ravelin
