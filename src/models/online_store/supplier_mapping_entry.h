#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// One supplier mapping as mirrored to the online store for backup, in the product
// metafield "supplierMappings".
struct SupplierMappingEntry {
    QString s; // supplier id
    QString code; // supplier code, may be empty
    QString v; // variant id
    QString n; // the supplier's name of the product, may be empty

    bool operator==(const SupplierMappingEntry&) const = default;

    bool isValid() const { return !s.isEmpty() && !v.isEmpty(); }
    // Any value of `s` and `v` is taken as its text; missing ones become empty.
    static SupplierMappingEntry fromMap(const QVariantMap& map);
    // `code` and `n` are left out when empty.
    QVariantMap toMap() const;
};

} // namespace ravelin
