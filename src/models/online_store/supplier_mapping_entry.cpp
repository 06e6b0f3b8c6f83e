/*
 * Turns supplier mappings into the JSON list kept in a product metafield and back. listJson writes
 * the list; listFromJson parses it, builds each entry through fromMap and keeps the valid ones.
 * "s" and "v" are converted to text, while "code" and "n" must already be text, and one breach of
 * that empties the whole result.
 */
#include "models/online_store/supplier_mapping_entry.h"

#include "platform/error.h"
#include "utils/json_text_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ravelin {

namespace {

QString textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Maps and lists are kept from toString() and become compact JSON text below; a number 12
    // becomes "12".
    if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantMap
        && value.typeId() != QMetaType::QVariantList)
        return value.toString();
    const QJsonValue json = QJsonValue::fromVariant(value);
    return QString::fromUtf8(json.isObject() ? QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
}

QString optionalTextOf(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw Error(QStringLiteral("The backup entry's \"%1\" is not text.").arg(key));
    return value.toString();
}

} // namespace

SupplierMappingEntry SupplierMappingEntry::fromMap(const QVariantMap& map)
{
    // The values fill the members in their declared order; all four are QString, so reordering the
    // members would mix them up without a compile error.
    return {textOf(map.value(kSupplierKey)), optionalTextOf(map, kCodeKey), textOf(map.value(kVariantKey)),
        optionalTextOf(map, kNameKey)};
}

QVariantMap SupplierMappingEntry::toMap() const
{
    QVariantMap map{{kSupplierKey, s}, {kVariantKey, v}};
    if (!code.isEmpty())
        map.insert(kCodeKey, code);
    if (!n.isEmpty())
        map.insert(kNameKey, n);
    return map;
}

QByteArray SupplierMappingEntry::listJson(const QList<SupplierMappingEntry>& entries)
{
    // Written key by key and not from toMap, as a QVariantMap sorts its keys and would give
    // "code", "n", "s", "v".
    JsonTextWriter out;
    out.beginArray();
    for (const SupplierMappingEntry& entry : entries) {
        out.beginObject();
        out.key(kSupplierKey);
        out.string(entry.s);
        if (!entry.code.isEmpty()) {
            out.key(kCodeKey);
            out.string(entry.code);
        }
        out.key(kVariantKey);
        out.string(entry.v);
        if (!entry.n.isEmpty()) {
            out.key(kNameKey);
            out.string(entry.n);
        }
        out.endObject();
    }
    out.endArray();
    return out.text();
}

QList<SupplierMappingEntry> SupplierMappingEntry::listFromJson(const QString& text)
{
    QList<SupplierMappingEntry> entries;
    if (text.isEmpty())
        return entries;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // A failed parse gives a null document, which is no array either, so this covers both cases.
    if (!doc.isArray())
        return entries;
    try {
        for (const QJsonValue& element : doc.array()) {
            if (!element.isObject())
                continue;
            SupplierMappingEntry entry = fromMap(element.toObject().toVariantMap());
            if (entry.isValid())
                entries.append(std::move(entry));
        }
    } catch (const Error&) {
        // Entries already collected are dropped as well: a good entry followed by
        // {"s":"1","v":"2","code":5} gives an empty list.
        return {};
    }
    return entries;
}

} // namespace ravelin
