#pragma once

#include "models/suppliers/matching_names.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A supplier's substitutions: each text found in its names → its replacement, applied
// in key order.
using NameSubstitutions = QMap<QString, QString>;

// The shop's matching vocabulary (one stored document): the names the product-name
// parser takes a name apart with. Every change is a copy; names are kept exactly as
// typed. The store keeps no order of a map's keys, so every map here is walked in key
// order (character codes), which is the order it reads back in. A record made with
// no arguments is the built-in vocabulary: no aliases, prefixes or substitutions, the
// built-in bottlers and distilleries.
struct MappingConfig {
    static inline const QString kDistilleryAliases = QStringLiteral("distilleryAliases");
    static inline const QString kSupplierPrefixes = QStringLiteral("supplierPrefixes");
    static inline const QString kSupplierSubstitutions = QStringLiteral("supplierSubstitutions");
    static inline const QString kIndependentBottlers = QStringLiteral("independentBottlers");
    static inline const QString kKnownDistilleries = QStringLiteral("knownDistilleries");

    // Canonical distillery name → its other names.
    QMap<QString, QStringList> distilleryAliases;
    // Supplier id → the prefixes it puts before its names; only ever read from the store.
    QMap<QString, QStringList> supplierPrefixes;
    // Supplier id → its substitutions; a supplier without any has no entry.
    QMap<QString, NameSubstitutions> supplierSubstitutions;
    QStringList independentBottlers = builtInIndependentBottlers();
    QStringList knownDistilleries = builtInKnownDistilleries();

    bool operator==(const MappingConfig&) const = default;

    NameSubstitutions substitutionsOf(const QString& supplierId) const { return supplierSubstitutions.value(supplierId); }

    // With the canonical (an empty alias list) unless that exact key is there.
    MappingConfig withCanonical(const QString& canonical) const;
    // With the alias added to the canonical's list (the canonical added when absent),
    // unless an alias equal to it ignoring case is there.
    MappingConfig withDistilleryAlias(const QString& canonical, const QString& alias) const;
    // Without every alias exactly equal to the given one; a canonical left without
    // aliases goes too.
    MappingConfig removeDistilleryAlias(const QString& canonical, const QString& alias) const;
    // Without the canonical and all its aliases.
    MappingConfig withoutCanonical(const QString& canonical) const;
    // With the name added unless one equal to it ignoring case is there.
    MappingConfig withKnownDistillery(const QString& name) const;
    // Without every entry exactly equal to the name.
    MappingConfig removeKnownDistillery(const QString& name) const;
    MappingConfig withIndependentBottler(const QString& name) const;
    MappingConfig removeIndependentBottler(const QString& name) const;
    // With the supplier's from → to, replacing the replacement of the same from text.
    MappingConfig withSupplierSubstitution(const QString& supplierId, const QString& from, const QString& to) const;
    // Without the supplier's from text; the supplier's map goes when empty.
    MappingConfig removeSupplierSubstitution(const QString& supplierId, const QString& from) const;

    // The canonical name a name denotes: the first canonical, in key order, that
    // equals it or has an alias equal to it, lower-cased (the name trimmed too); none
    // for a blank name.
    std::optional<QString> resolveDistillery(const QString& name) const;

    // The stored document: no "supplierSubstitutions" key while there are none.
    QVariantMap toMap() const;
    // A missing key reads as its default (an empty map, or the built-in list); a value
    // of another kind, or a name that is not text, fails with a readable message.
    static MappingConfig fromMap(const QVariantMap& map);
    // A supplier's stored substitutions; fails on a replacement that is not text.
    static NameSubstitutions substitutionsFromMap(const QVariantMap& map);
    static QVariantMap substitutionsToMap(const NameSubstitutions& substitutions);

private:
    MappingConfig withList(QStringList MappingConfig::*list, QStringList names) const;
};

} // namespace ravelin
