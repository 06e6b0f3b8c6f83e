/*
 * Turns dotted paths into lists of keys and uses these to read, set and remove values inside
 * nested maps. The checks on a path are all in split(); find(), assign() and erase() take the keys
 * as given and treat an empty list as naming no field. The two that change data go down one map
 * per key and put each changed map back on the way up.
 */
#include "platform/document_store/field_path.h"

#include "platform/error.h"

namespace ravelin::platform::FieldPath {

namespace {

bool isMap(const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; }

// Setting a.b to 1 in {a: 5} gives {a: {b: 1}}: the 5 is not a map, so a new one takes its place.
void assignFrom(QVariantMap& data, const QStringList& path, qsizetype index, QVariant&& value)
{
    QVariant& slot = data[path.at(index)];
    if (index + 1 == path.size()) {
        slot = std::move(value);
        return;
    }
    // Take the nested map out of its slot first, so that changing it copies nothing.
    QVariantMap child = isMap(slot) ? slot.toMap() : QVariantMap();
    slot.clear();
    // The recursion changes only child, never data, so the reference to slot still holds
    // afterwards.
    assignFrom(child, path, index + 1, std::move(value));
    slot = std::move(child);
}

// A map emptied by the removal stays: erasing a.b from {a: {b: 1}} leaves {a: {}}.
void eraseFrom(QVariantMap& data, const QStringList& path, qsizetype index)
{
    const auto it = data.find(path.at(index));
    if (it == data.end())
        return;
    if (index + 1 == path.size()) {
        data.erase(it);
        return;
    }
    if (!isMap(*it))
        return;
    QVariantMap child = it->toMap();
    it->clear();
    eraseFrom(child, path, index + 1);
    *it = std::move(child);
}

} // namespace

QStringList split(const QString& path, const QString& context)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("%1 names an empty field path").arg(context));
    // The limit counts UTF-8 bytes, not the UTF-16 units of QString::size().
    if (path.toUtf8().size() > kMaxBytes)
        throw Error(QStringLiteral("%1 names a field path longer than %2 bytes").arg(context).arg(kMaxBytes));
    QStringList keys = path.split(u'.');
    // A leading, trailing or doubled dot shows up here as an empty key.
    for (const QString& key : keys) {
        if (key.isEmpty())
            throw Error(QStringLiteral("%1 names the field path \"%2\", which has an empty segment").arg(context, path));
    }
    return keys;
}

bool covers(const QStringList& prefix, const QStringList& path)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (prefix.at(i) != path.at(i))
            return false;
    }
    return true;
}

// The result points into data itself, so it holds only until data is changed or destroyed.
const QVariant* find(const QVariantMap& data, const QStringList& path)
{
    const QVariantMap* map = &data;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto it = map->constFind(path.at(i));
        if (it == map->cend())
            return nullptr;
        if (i + 1 == path.size())
            return &*it;
        if (!isMap(*it))
            return nullptr;
        // The cast relies on the exact type isMap() has just checked, and reads the nested map
        // without copying it.
        map = static_cast<const QVariantMap*>(it->constData());
    }
    return nullptr;
}

void assign(QVariantMap& data, const QStringList& path, QVariant value)
{
    if (!path.isEmpty())
        assignFrom(data, path, 0, std::move(value));
}

void erase(QVariantMap& data, const QStringList& path)
{
    if (!path.isEmpty())
        eraseFrom(data, path, 0);
}

} // namespace ravelin::platform::FieldPath
