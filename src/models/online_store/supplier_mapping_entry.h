#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace ravelin {

// One supplier mapping as mirrored to the online store for backup, in the product
// metafield "supplierMappings".
struct SupplierMappingEntry {
    static inline const QString kSupplierKey = QStringLiteral("s");
    static inline const QString kCodeKey = QStringLiteral("code");
    static inline const QString kVariantKey = QStringLiteral("v");
    static inline const QString kNameKey = QStringLiteral("n");

    QString s; // supplier id
    QString code; // supplier code, may be empty
    QString v; // variant id
    QString n; // the supplier's name of the product, may be empty

    bool operator==(const SupplierMappingEntry&) const = default;

    bool isValid() const { return !s.isEmpty() && !v.isEmpty(); }
    // Any value of `s` and `v` is taken as its text; missing ones become empty.
    // `code` and `n` are taken when they are text and absent when missing or null; a
    // value of another kind fails with a readable message.
    static SupplierMappingEntry fromMap(const QVariantMap& map);
    // `code` and `n` are left out when empty. A map keeps no order of its keys: the
    // stored order is the one of listJson.
    QVariantMap toMap() const;
    // The metafield's value: the compact JSON list of the entries, each with its keys
    // in the order "s", "code", "v", "n" ("code" and "n" left out when empty).
    static QByteArray listJson(const QList<SupplierMappingEntry>& entries);
    // The entries of a metafield's value: none when it is empty, not JSON, not a list,
    // or an element fails fromMap; elements that are not maps, and invalid entries, are
    // dropped one by one.
    static QList<SupplierMappingEntry> listFromJson(const QString& text);
};

inline size_t qHash(const SupplierMappingEntry& entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.s, entry.code, entry.v, entry.n);
}

} // namespace ravelin
