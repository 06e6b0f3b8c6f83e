#include "models/online_store/supplier_mapping_entry.h"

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
    if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantMap
        && value.typeId() != QMetaType::QVariantList)
        return value.toString();
    const QJsonValue json = QJsonValue::fromVariant(value);
    return QString::fromUtf8(json.isObject() ? QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
}

} // namespace

SupplierMappingEntry SupplierMappingEntry::fromMap(const QVariantMap& map)
{
    return {textOf(map.value(QStringLiteral("s"))), textOf(map.value(QStringLiteral("code"))),
        textOf(map.value(QStringLiteral("v"))), textOf(map.value(QStringLiteral("n")))};
}

QVariantMap SupplierMappingEntry::toMap() const
{
    QVariantMap map{{QStringLiteral("s"), s}, {QStringLiteral("v"), v}};
    if (!code.isEmpty())
        map.insert(QStringLiteral("code"), code);
    if (!n.isEmpty())
        map.insert(QStringLiteral("n"), n);
    return map;
}

} // namespace ravelin
