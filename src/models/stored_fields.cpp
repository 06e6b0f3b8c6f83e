#include "models/stored_fields.h"

#include "platform/error.h"
#include "platform/whole_number.h"

namespace ravelin::stored {

namespace {
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}
bool isInteger(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}
bool isNumber(const QVariant& v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double;
}
QVariantList listAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}
bool isAbsent(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    return !v.isValid() || v.isNull();
}

[[noreturn]] void wrongKind(const QString& key, const char* kind)
{
    throw Error(QStringLiteral("The stored field \"%1\" is missing or not %2.").arg(key, QLatin1String(kind)));
}
} // namespace

QString text(const QVariantMap& map, const QString& key, const QString& fallback)
{
    return optionalText(map, key).value_or(fallback);
}

std::optional<QString> optionalText(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (!isText(v))
        return std::nullopt;
    return v.toString();
}

double pounds(const QVariantMap& map, const QString& key, double fallback)
{
    return optionalPounds(map, key).value_or(fallback);
}

std::optional<double> optionalPounds(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (!isNumber(v))
        return std::nullopt;
    return v.toDouble();
}

qint64 whole(const QVariantMap& map, const QString& key, qint64 fallback)
{
    return optionalWhole(map, key).value_or(fallback);
}

std::optional<qint64> optionalWhole(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (isInteger(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double)
        return platform::wholeWithin(v.toDouble(), -platform::kLargestExactWhole, platform::kLargestExactWhole);
    return std::nullopt;
}

bool flag(const QVariantMap& map, const QString& key, bool fallback)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

std::optional<QDateTime> optionalDateTime(const QVariantMap& map, const QString& key)
{
    const auto value = optionalText(map, key);
    if (!value)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QDateTime dateTime(const QVariantMap& map, const QString& key)
{
    return optionalDateTime(map, key).value_or(QDateTime());
}

QStringList textList(const QVariantMap& map, const QString& key)
{
    QStringList list;
    for (const QVariant& v : listAt(map, key)) {
        if (isText(v))
            list.append(v.toString());
    }
    return list;
}

QList<QVariantMap> mapList(const QVariantMap& map, const QString& key)
{
    QList<QVariantMap> list;
    for (const QVariant& v : listAt(map, key)) {
        if (v.typeId() == QMetaType::QVariantMap)
            list.append(v.toMap());
    }
    return list;
}

std::optional<QVariantMap> optionalMap(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

QString requiredText(const QVariantMap& map, const QString& key)
{
    const auto value = checkedText(map, key);
    if (!value)
        wrongKind(key, "text");
    return *value;
}

qint64 requiredInteger(const QVariantMap& map, const QString& key)
{
    const auto value = checkedInteger(map, key);
    if (!value)
        wrongKind(key, "a whole number");
    return *value;
}

std::optional<QString> checkedText(const QVariantMap& map, const QString& key)
{
    if (isAbsent(map, key))
        return std::nullopt;
    if (!isText(map.value(key)))
        wrongKind(key, "text");
    return map.value(key).toString();
}

std::optional<qint64> checkedInteger(const QVariantMap& map, const QString& key)
{
    if (isAbsent(map, key))
        return std::nullopt;
    if (!isInteger(map.value(key)))
        wrongKind(key, "a whole number");
    return map.value(key).toLongLong();
}

std::optional<double> checkedPounds(const QVariantMap& map, const QString& key)
{
    if (isAbsent(map, key))
        return std::nullopt;
    if (!isNumber(map.value(key)))
        wrongKind(key, "a number");
    return map.value(key).toDouble();
}

QString isoText(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void putText(QVariantMap& map, const QString& key, const std::optional<QString>& value)
{
    if (value)
        map.insert(key, *value);
}

void putPounds(QVariantMap& map, const QString& key, const std::optional<double>& value)
{
    if (value)
        map.insert(key, *value);
}

void putDateTime(QVariantMap& map, const QString& key, const std::optional<QDateTime>& value)
{
    if (value)
        map.insert(key, isoText(*value));
}

QVariant nullable(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace ravelin::stored
