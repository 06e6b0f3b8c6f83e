/*
 * Edits the matching vocabulary by copy, looks distilleries up in it, and converts it to and from
 * its stored map. Each edit leaves the object it is called on unchanged, so a caller has to keep
 * the returned one. Adding a name to a list compares without case, while removing compares
 * exactly. Reading is strict: a value of the wrong kind throws an Error that names its key, and no
 * partly read vocabulary is returned.
 */
#include "models/suppliers/mapping_config.h"

#include "platform/error.h"

namespace ravelin {

namespace {

// Only case is ignored, not spaces: "NORTH" matches "North", but "North " does not.
bool holdsIgnoringCase(const QStringList& names, const QString& name)
{
    const QString lowered = name.toLower();
    for (const QString& held : names) {
        if (held.toLower() == lowered)
            return true;
    }
    return false;
}

// The list with the name appended, unless one equal to it ignoring case is there.
QStringList withName(const QStringList& names, const QString& name)
{
    if (holdsIgnoringCase(names, name))
        return names;
    QStringList next = names;
    next.append(name);
    return next;
}

// Exact match only: removing "north" leaves "North" in place, although adding "north" beside it
// would have been refused.
QStringList withoutName(QStringList names, const QString& name)
{
    names.removeAll(name);
    return names;
}

// The place is a key path, giving for example "The matching vocabulary's supplierPrefixes.s1 is
// not a list."
[[noreturn]] void wrongKind(const QString& where, const char* kind)
{
    throw Error(QStringLiteral("The matching vocabulary's %1 is not %2.").arg(where, QLatin1String(kind)));
}

// The type is tested first because toString alone would turn a number such as 12 into "12" and let
// it pass as a name.
QString textAt(const QVariant& value, const QString& where)
{
    if (value.typeId() != QMetaType::QString)
        wrongKind(where, "text");
    return value.toString();
}

// One element that is not text fails the whole list, and the message names the list, not the
// element.
QStringList textListAt(const QVariant& value, const QString& where)
{
    if (value.typeId() != QMetaType::QVariantList)
        wrongKind(where, "a list");
    QStringList out;
    for (const QVariant& element : value.toList())
        out.append(textAt(element, where));
    return out;
}

QVariantMap mapAt(const QVariant& value, const QString& where)
{
    if (value.typeId() != QMetaType::QVariantMap)
        wrongKind(where, "a map");
    return value.toMap();
}

// A missing key gives an empty map, but a key that is there with a null value fails.
QMap<QString, QStringList> listsAt(const QVariantMap& map, const QString& key)
{
    QMap<QString, QStringList> out;
    if (!map.contains(key))
        return out;
    const QVariantMap stored = mapAt(map.value(key), key);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        out.insert(it.key(), textListAt(it.value(), key + u'.' + it.key()));
    return out;
}

QVariantMap listsToMap(const QMap<QString, QStringList>& lists)
{
    QVariantMap out;
    // Converted to a list of variants because textListAt accepts only that kind; a string list put
    // in directly would be refused on reading.
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        out.insert(it.key(), QVariant(it.value()).toList());
    return out;
}

} // namespace

MappingConfig MappingConfig::withCanonical(const QString& canonical) const
{
    // Without this check the insert would replace the existing aliases with an empty list.
    if (distilleryAliases.contains(canonical))
        return *this;
    MappingConfig next = *this;
    next.distilleryAliases.insert(canonical, {});
    return next;
}

MappingConfig MappingConfig::withDistilleryAlias(const QString& canonical, const QString& alias) const
{
    // An unknown canonical gives an empty list here, and the insert below then creates it. Only
    // this canonical's aliases are compared, so one alias can stand under two canonicals.
    const QStringList aliases = distilleryAliases.value(canonical);
    if (holdsIgnoringCase(aliases, alias))
        return *this;
    MappingConfig next = *this;
    next.distilleryAliases.insert(canonical, aliases + QStringList{alias});
    return next;
}

MappingConfig MappingConfig::removeDistilleryAlias(const QString& canonical, const QString& alias) const
{
    MappingConfig next = *this;
    const QStringList aliases = withoutName(distilleryAliases.value(canonical), alias);
    // This also drops a canonical that had no aliases to begin with, even when the given alias was
    // never there.
    if (aliases.isEmpty())
        next.distilleryAliases.remove(canonical);
    else
        next.distilleryAliases.insert(canonical, aliases);
    return next;
}

MappingConfig MappingConfig::withoutCanonical(const QString& canonical) const
{
    MappingConfig next = *this;
    next.distilleryAliases.remove(canonical);
    return next;
}

MappingConfig MappingConfig::withKnownDistillery(const QString& name) const
{
    return withList(&MappingConfig::knownDistilleries, withName(knownDistilleries, name));
}

MappingConfig MappingConfig::removeKnownDistillery(const QString& name) const
{
    return withList(&MappingConfig::knownDistilleries, withoutName(knownDistilleries, name));
}

MappingConfig MappingConfig::withIndependentBottler(const QString& name) const
{
    return withList(&MappingConfig::independentBottlers, withName(independentBottlers, name));
}

MappingConfig MappingConfig::removeIndependentBottler(const QString& name) const
{
    return withList(&MappingConfig::independentBottlers, withoutName(independentBottlers, name));
}

// The member pointer picks which list is replaced. The names are taken as given, so any check for
// duplicates has to be done by the caller, as withName does.
MappingConfig MappingConfig::withList(QStringList MappingConfig::*list, QStringList names) const
{
    MappingConfig next = *this;
    next.*list = std::move(names);
    return next;
}

MappingConfig MappingConfig::withSupplierSubstitution(const QString& supplierId, const QString& from, const QString& to) const
{
    MappingConfig next = *this;
    // The index operator creates the supplier's map when there is none, and the insert fills it at
    // once, so no empty map is left.
    next.supplierSubstitutions[supplierId].insert(from, to);
    return next;
}

MappingConfig MappingConfig::removeSupplierSubstitution(const QString& supplierId, const QString& from) const
{
    MappingConfig next = *this;
    // Looked up with find because the index operator would add an empty entry for an unknown
    // supplier.
    const auto found = next.supplierSubstitutions.find(supplierId);
    if (found == next.supplierSubstitutions.end())
        return next;
    found->remove(from);
    // An empty map left here would be written by toMap but dropped by fromMap, so the vocabulary
    // would no longer equal its stored self.
    if (found->isEmpty())
        next.supplierSubstitutions.erase(found);
    return next;
}

std::optional<QString> MappingConfig::resolveDistillery(const QString& name) const
{
    const QString wanted = name.toLower().trimmed();
    // Stops a blank name from matching an empty alias.
    if (wanted.isEmpty())
        return std::nullopt;
    // Each canonical is tried with its aliases before the next one, so an earlier alias beats a
    // later canonical's own name. With "North" having the alias "South" and "South" also a
    // canonical, "south" gives "North".
    for (auto it = distilleryAliases.cbegin(); it != distilleryAliases.cend(); ++it) {
        if (it.key().toLower() == wanted)
            return it.key();
        for (const QString& alias : it.value()) {
            if (alias.toLower() == wanted)
                return it.key();
        }
    }
    return std::nullopt;
}

NameSubstitutions MappingConfig::substitutionsFromMap(const QVariantMap& map)
{
    NameSubstitutions out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), textAt(it.value(), kSupplierSubstitutions + u'.' + it.key()));
    return out;
}

QVariantMap MappingConfig::substitutionsToMap(const NameSubstitutions& substitutions)
{
    QVariantMap out;
    for (auto it = substitutions.cbegin(); it != substitutions.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantMap MappingConfig::toMap() const
{
    QVariantMap map;
    map.insert(kDistilleryAliases, listsToMap(distilleryAliases));
    map.insert(kSupplierPrefixes, listsToMap(supplierPrefixes));
    if (!supplierSubstitutions.isEmpty()) {
        QVariantMap bySupplier;
        for (auto it = supplierSubstitutions.cbegin(); it != supplierSubstitutions.cend(); ++it)
            bySupplier.insert(it.key(), substitutionsToMap(it.value()));
        map.insert(kSupplierSubstitutions, bySupplier);
    }
    // Written even when empty: a missing key reads back as the built-in list, so a list the user
    // has emptied would otherwise fill up again.
    map.insert(kIndependentBottlers, QVariant(independentBottlers).toList());
    map.insert(kKnownDistilleries, QVariant(knownDistilleries).toList());
    return map;
}

MappingConfig MappingConfig::fromMap(const QVariantMap& map)
{
    MappingConfig config;
    config.distilleryAliases = listsAt(map, kDistilleryAliases);
    config.supplierPrefixes = listsAt(map, kSupplierPrefixes);
    if (map.contains(kSupplierSubstitutions)) {
        const QVariantMap bySupplier = mapAt(map.value(kSupplierSubstitutions), kSupplierSubstitutions);
        for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it) {
            const NameSubstitutions entries
                = substitutionsFromMap(mapAt(it.value(), kSupplierSubstitutions + u'.' + it.key()));
            // Keeps the rule that a supplier without substitutions has no entry, also for stored
            // maps that hold an empty one.
            if (!entries.isEmpty())
                config.supplierSubstitutions.insert(it.key(), entries);
        }
    }
    // The list already holds the built-in names from construction, and a stored one replaces them
    // entirely, without merging.
    if (map.contains(kIndependentBottlers))
        config.independentBottlers = textListAt(map.value(kIndependentBottlers), kIndependentBottlers);
    if (map.contains(kKnownDistilleries))
        config.knownDistilleries = textListAt(map.value(kKnownDistilleries), kKnownDistilleries);
    return config;
}

} // namespace ravelin
