#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace ravelin {

// A supplier's substitutions, in the order they are applied: each text to replace with
// its replacement.
using NameSubstitutions = QList<QPair<QString, QString>>;

// The matching vocabulary shared by the store's devices (one stored document). This
// program reads and writes its supplier substitutions; the document's other fields are
// left as they are stored.
struct MappingConfig {
    static inline const QString kSupplierSubstitutions = QStringLiteral("supplierSubstitutions");

    // Supplier id → its substitutions; a supplier without any has no entry.
    QMap<QString, NameSubstitutions> supplierSubstitutions;

    bool operator==(const MappingConfig&) const = default;

    NameSubstitutions substitutionsOf(const QString& supplierId) const { return supplierSubstitutions.value(supplierId); }

    // The supplier's map with from → to: an entry with exactly this from text keeps its
    // place, a new one goes last.
    MappingConfig withSubstitution(const QString& supplierId, const QString& from, const QString& to) const;
    // Without the supplier's entry of this from text; the supplier's map goes when empty.
    MappingConfig withoutSubstitution(const QString& supplierId, const QString& from) const;

    // A stored map of substitutions: its text values in key order (the store keeps no
    // other order); a value that is not text is left out.
    static NameSubstitutions substitutionsFromMap(const QVariantMap& map);
    static QVariantMap substitutionsToMap(const NameSubstitutions& substitutions);
    // The stored document; a supplierSubstitutions that is not a map reads as none, and
    // so does a supplier's entry that is not a map.
    static MappingConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
