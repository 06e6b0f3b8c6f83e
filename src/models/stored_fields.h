#pragma once

#include <QDateTime>
#include <QStringView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

// Reading and writing the fields of stored records. Readers never fail: a key that is
// absent, null or of another kind gives the fallback (none for the optional readers).
// Pounds that are NaN or infinite read as absent, so the strict readers that need a
// value refuse them.
// Integers and fractional numbers keep their stored kinds: pounds read either, whole
// numbers are written as integers and a stored fraction is cut toward zero (one that
// is NaN, infinite or beyond 2^53 in size is no whole number and gives the fallback).
namespace ravelin::stored {

QString text(const QVariantMap& map, const QString& key, const QString& fallback = {});
std::optional<QString> optionalText(const QVariantMap& map, const QString& key);
double pounds(const QVariantMap& map, const QString& key, double fallback = 0);
std::optional<double> optionalPounds(const QVariantMap& map, const QString& key);
qint64 whole(const QVariantMap& map, const QString& key, qint64 fallback = 0);
std::optional<qint64> optionalWhole(const QVariantMap& map, const QString& key);
bool flag(const QVariantMap& map, const QString& key, bool fallback);
// Local ISO-8601 text with or without milliseconds or a zone; anything else gives none.
std::optional<QDateTime> optionalDateTime(const QVariantMap& map, const QString& key);
QDateTime dateTime(const QVariantMap& map, const QString& key);
// The text elements of a list; a value that is not a list gives an empty list.
QStringList textList(const QVariantMap& map, const QString& key);
// The map elements of a list; a value that is not a list gives an empty list.
QList<QVariantMap> mapList(const QVariantMap& map, const QString& key);
std::optional<QVariantMap> optionalMap(const QVariantMap& map, const QString& key);

// Strict readers, for records whose read fails on a value of the wrong kind: each
// throws ravelin::Error naming the field. Null counts as absent.
QString requiredText(const QVariantMap& map, const QString& key);
qint64 requiredInteger(const QVariantMap& map, const QString& key);
// Any stored number, a fraction cut toward zero.
qint64 requiredWhole(const QVariantMap& map, const QString& key);
// Any stored number, read as pounds.
double requiredPounds(const QVariantMap& map, const QString& key);
// Readable ISO-8601 text, as optionalDateTime reads it.
QDateTime requiredDateTime(const QVariantMap& map, const QString& key);
std::optional<QString> checkedText(const QVariantMap& map, const QString& key);
// Integers only: a fractional value, even 5.0, fails.
std::optional<qint64> checkedInteger(const QVariantMap& map, const QString& key);
// Any stored number, a fraction cut toward zero; another kind fails.
std::optional<qint64> checkedWhole(const QVariantMap& map, const QString& key);
std::optional<double> checkedPounds(const QVariantMap& map, const QString& key);
std::optional<bool> checkedFlag(const QVariantMap& map, const QString& key);
std::optional<QVariantMap> checkedMap(const QVariantMap& map, const QString& key);
// ISO-8601 text, as isoTime reads it; text of another form, or another kind, fails.
std::optional<QDateTime> checkedDateTime(const QVariantMap& map, const QString& key);

// The same strict reading for records kept as JSON objects, each failing with the
// message its record makes of the field's key and the kind wanted ("text", "a number",
// "true or false", "a list").
using WrongKind = QString (*)(const QString& key, const QString& kind);
std::optional<QString> checkedText(const QJsonObject& json, const QString& key, WrongKind wrongKind);
std::optional<double> checkedPounds(const QJsonObject& json, const QString& key, WrongKind wrongKind);
std::optional<bool> checkedFlag(const QJsonObject& json, const QString& key, WrongKind wrongKind);
std::optional<QJsonArray> checkedList(const QJsonObject& json, const QString& key, WrongKind wrongKind);

// The stored form of a date and time: local time with milliseconds, no zone letter.
QString isoText(const QDateTime& value);
// A date and time in the stored form, read field by field (the general reader is slow
// for the many thousands a cache holds), or in another ISO-8601 form; none for
// anything else.
std::optional<QDateTime> isoTime(QStringView text);

// A date and time written in the kind it is held in: local time as isoText, UTC with "Z", a
// fixed offset with it, so that a time read from another system's UTC text is written
// back as it came.
QString isoTextAsHeld(const QDateTime& value);

// Writers of the optional fields: nothing is written for none.
void putText(QVariantMap& map, const QString& key, const std::optional<QString>& value);
void putPounds(QVariantMap& map, const QString& key, const std::optional<double>& value);
void putDateTime(QVariantMap& map, const QString& key, const std::optional<QDateTime>& value);
// For keys that are always written: the text, or null for none.
QVariant nullable(const std::optional<QString>& value);

// Enumerations stored by value name: the names are listed in declaration order.
template <typename E, std::size_t N>
QString enumName(E value, const std::array<const char*, N>& names)
{
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

template <typename E, std::size_t N>
std::optional<E> enumFromName(const QString& name, const std::array<const char*, N>& names)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The stored name read as a value: absent, null or unknown names give the fallback.
template <typename E, std::size_t N>
E enumValue(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names, E fallback)
{
    return enumFromName<E>(text(map, key), names).value_or(fallback);
}

// The same for strict records: an unknown name still gives the fallback, but a value
// that is not text fails as checkedText does.
template <typename E, std::size_t N>
E checkedEnum(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names, E fallback)
{
    const std::optional<QString> name = checkedText(map, key);
    return name ? enumFromName<E>(*name, names).value_or(fallback) : fallback;
}

} // namespace ravelin::stored
