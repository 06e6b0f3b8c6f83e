#include "models/suppliers/mapping_config.h"

namespace ravelin {

MappingConfig MappingConfig::withSubstitution(const QString& supplierId, const QString& from, const QString& to) const
{
    MappingConfig next = *this;
    NameSubstitutions& entries = next.supplierSubstitutions[supplierId];
    for (QPair<QString, QString>& entry : entries) {
        if (entry.first == from) {
            entry.second = to;
            return next;
        }
    }
    entries.append({from, to});
    return next;
}

MappingConfig MappingConfig::withoutSubstitution(const QString& supplierId, const QString& from) const
{
    MappingConfig next = *this;
    const auto found = next.supplierSubstitutions.find(supplierId);
    if (found == next.supplierSubstitutions.end())
        return next;
    found->removeIf([&](const QPair<QString, QString>& entry) { return entry.first == from; });
    if (found->isEmpty())
        next.supplierSubstitutions.erase(found);
    return next;
}

NameSubstitutions MappingConfig::substitutionsFromMap(const QVariantMap& map)
{
    NameSubstitutions out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->typeId() == QMetaType::QString)
            out.append({it.key(), it->toString()});
    }
    return out;
}

QVariantMap MappingConfig::substitutionsToMap(const NameSubstitutions& substitutions)
{
    QVariantMap out;
    for (const auto& [from, to] : substitutions)
        out.insert(from, to);
    return out;
}

MappingConfig MappingConfig::fromMap(const QVariantMap& map)
{
    MappingConfig config;
    const QVariant stored = map.value(kSupplierSubstitutions);
    if (stored.typeId() != QMetaType::QVariantMap)
        return config;
    const QVariantMap bySupplier = stored.toMap();
    for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it) {
        if (it->typeId() != QMetaType::QVariantMap)
            continue;
        const NameSubstitutions entries = substitutionsFromMap(it->toMap());
        if (!entries.isEmpty())
            config.supplierSubstitutions.insert(it.key(), entries);
    }
    return config;
}

} // namespace ravelin
