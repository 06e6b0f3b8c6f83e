/*
 * Reads fields of stored maps and JSON objects by kind, and writes them back. The lenient readers
 * turn a mismatch into none, which their plain forms replace with a fallback. The checked readers
 * give none for absent or null but throw on another kind, and the required readers throw on none
 * as well. Times have a fixed 23-character form that isoText writes and isoTime tries before the
 * general ISO reader.
 */
#include "models/stored_fields.h"

#include "platform/error.h"
#include "platform/whole_number.h"

#include <algorithm>
#include <cmath>

namespace ravelin::stored {

namespace {
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}
bool isInteger(const QVariant& v)
{
    // QVariant keeps Int and LongLong as separate types, so both are accepted; a Double never
    // counts, even with a whole value.
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}
bool isNumber(const QVariant& v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double;
}

// The digits of text[from, from + count) as a number; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // The caller must have checked the length, since the text is indexed directly. No sign is
    // accepted, so -1 cannot be a number read. For "042" the value goes 0, 4, 42.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored form "yyyy-MM-ddTHH:mm:ss.zzz"; none for text of another form.
std::optional<QDateTime> storedForm(QStringView text)
{
    // The length is tested first because the indexing here and in digitsAt relies on it. A
    // trailing "Z" makes 24 characters, so such text is left to the general reader.
    if (text.size() != 23 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'.')
        return std::nullopt;
    const int fields[] = {digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2), digitsAt(text, 11, 2),
        digitsAt(text, 14, 2), digitsAt(text, 17, 2), digitsAt(text, 20, 3)};
    if (std::find(std::begin(fields), std::end(fields), -1) != std::end(fields))
        return std::nullopt;
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    // Digits alone make no date: month 13, 30 February or hour 25 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Without a zone argument the result is local time, which is what isoText writes.
    return QDateTime(date, time);
}
QVariantList listAt(const QVariantMap& map, const QString& key)
{
    // A missing key yields an invalid variant whose type matches no kind, so absence needs no test
    // of its own. The other lenient readers rely on this too.
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

// The kinds a strict reader asks for, and the words its message names them by.
enum class Kind { text, integer, number, flag, list, map };

QString kindWord(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return QStringLiteral("text");
    case Kind::integer:
        return QStringLiteral("a whole number");
    case Kind::number:
        return QStringLiteral("a number");
    case Kind::flag:
        return QStringLiteral("true or false");
    case Kind::list:
        return QStringLiteral("a list");
    case Kind::map:
        return QStringLiteral("a map");
    }
    return {};
}

// Overloads of isAbsent and holds for both value types let the one checked template serve maps and
// JSON objects.
bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull(); }
// A JSON object gives undefined for a missing key, and null for a stored null.
bool isAbsent(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

bool holds(const QVariant& v, Kind kind)
{
    switch (kind) {
    case Kind::text:
        return isText(v);
    case Kind::integer:
        return isInteger(v);
    case Kind::number:
        return isNumber(v);
    case Kind::flag:
        return v.typeId() == QMetaType::Bool;
    case Kind::list:
        return v.typeId() == QMetaType::QVariantList;
    case Kind::map:
        return v.typeId() == QMetaType::QVariantMap;
    }
    return false;
}

bool holds(const QJsonValue& v, Kind kind)
{
    switch (kind) {
    case Kind::text:
        return v.isString();
    case Kind::integer:
        // QJsonValue reports every number as Double, so no JSON value can be confirmed as an
        // integer and this kind is always refused.
        return false;
    case Kind::number:
        return v.isDouble();
    case Kind::flag:
        return v.isBool();
    case Kind::list:
        return v.isArray();
    case Kind::map:
        return v.isObject();
    }
    return false;
}

QString storedFieldWrongKind(const QString& key, const QString& kind)
{
    return QStringLiteral("The stored field \"%1\" is missing or not %2.").arg(key, kind);
}

// The value converted when present and of the kind; none when absent or null; else it
// fails with the record's message.
template <typename Value, typename Convert>
auto checked(const Value& value, const QString& key, Kind kind, WrongKind wrongKind, Convert convert)
    -> std::optional<decltype(convert(value))>
{
    // This must come before the kind test: null is of none of the kinds, so it would otherwise
    // throw instead of counting as absent.
    if (isAbsent(value))
        return std::nullopt;
    if (!holds(value, kind))
        throw Error(wrongKind(key, kindWord(kind)));
    return convert(value);
}

// NaN and infinity are no amount of money: read as absent.
std::optional<double> finitePounds(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// Turns none into a failure. It cannot tell why there is no value, so its message covers both a
// missing field and a wrong kind.
template <typename Value>
Value required(const std::optional<Value>& value, const QString& key, Kind kind)
{
    if (!value)
        throw Error(storedFieldWrongKind(key, kindWord(kind)));
    return *value;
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
    // NaN and infinity are of the Double kind, so the kind test alone would let them through.
    if (!isNumber(v) || !std::isfinite(v.toDouble()))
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
    // Integers return before the range limit applies, so a stored 2^53 + 1 comes back exact. Only
    // doubles are limited, because beyond that size they no longer hold every whole number.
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
    // An invalid QDateTime stands for none here, so a caller has to test isValid().
    return optionalDateTime(map, key).value_or(QDateTime());
}

QStringList textList(const QVariantMap& map, const QString& key)
{
    QStringList list;
    // Elements of another kind are dropped, so the result may be shorter than the stored list and
    // positions need not match.
    for (const QVariant& v : listAt(map, key)) {
        if (isText(v))
            list.append(v.toString());
    }
    return list;
}

QList<QVariantMap> mapList(const QVariantMap& map, const QString& key)
{
    QList<QVariantMap> list;
    // A stored list of a map, a text and a map gives two maps.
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
    // Another kind already throws inside checkedText; required adds the failure for absent or
    // null, with the same message.
    return required(checkedText(map, key), key, Kind::text);
}

qint64 requiredInteger(const QVariantMap& map, const QString& key)
{
    return required(checkedInteger(map, key), key, Kind::integer);
}

qint64 requiredWhole(const QVariantMap& map, const QString& key)
{
    // optionalWhole gives none for text, NaN and an absent key alike, so all of them fail here.
    return required(optionalWhole(map, key), key, Kind::number);
}

double requiredPounds(const QVariantMap& map, const QString& key)
{
    return required(checkedPounds(map, key), key, Kind::number);
}

QDateTime requiredDateTime(const QVariantMap& map, const QString& key)
{
    const std::optional<QString> text = optionalText(map, key);
    // The lenient read lets absence, another kind and unreadable text all end in the one message
    // below.
    const std::optional<QDateTime> value = text ? isoTime(*text) : std::nullopt;
    if (!value)
        throw Error(QStringLiteral("The stored field \"%1\" is missing or not a date and time.").arg(key));
    return *value;
}

std::optional<QString> checkedText(const QVariantMap& map, const QString& key)
{
    return checked(map.value(key), key, Kind::text, storedFieldWrongKind, [](const QVariant& v) { return v.toString(); });
}

std::optional<qint64> checkedInteger(const QVariantMap& map, const QString& key)
{
    return checked(map.value(key), key, Kind::integer, storedFieldWrongKind, [](const QVariant& v) { return v.toLongLong(); });
}

std::optional<qint64> checkedWhole(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    // Absence is tested apart because optionalWhole gives none for null and for text alike. What
    // goes on from here must yield a number or throw, so NaN fails, whereas checkedPounds reads it
    // as absent.
    if (isAbsent(v))
        return std::nullopt;
    return required(optionalWhole(map, key), key, Kind::number);
}

std::optional<double> checkedPounds(const QVariantMap& map, const QString& key)
{
    return finitePounds(
        checked(map.value(key), key, Kind::number, storedFieldWrongKind, [](const QVariant& v) { return v.toDouble(); }));
}

std::optional<bool> checkedFlag(const QVariantMap& map, const QString& key)
{
    return checked(map.value(key), key, Kind::flag, storedFieldWrongKind, [](const QVariant& v) { return v.toBool(); });
}

std::optional<QVariantMap> checkedMap(const QVariantMap& map, const QString& key)
{
    return checked(map.value(key), key, Kind::map, storedFieldWrongKind, [](const QVariant& v) { return v.toMap(); });
}

std::optional<QDateTime> checkedDateTime(const QVariantMap& map, const QString& key)
{
    // Another kind throws in checkedText, and text that is no time, the empty text included,
    // throws below.
    const std::optional<QString> value = checkedText(map, key);
    if (!value)
        return std::nullopt;
    std::optional<QDateTime> parsed = isoTime(*value);
    if (!parsed)
        throw Error(QStringLiteral("The stored field \"%1\" is not a date and time.").arg(key));
    return parsed;
}

std::optional<QString> checkedText(const QJsonObject& json, const QString& key, WrongKind wrongKind)
{
    return checked(json.value(key), key, Kind::text, wrongKind, [](const QJsonValue& v) { return v.toString(); });
}

std::optional<double> checkedPounds(const QJsonObject& json, const QString& key, WrongKind wrongKind)
{
    return finitePounds(checked(json.value(key), key, Kind::number, wrongKind, [](const QJsonValue& v) { return v.toDouble(); }));
}

std::optional<bool> checkedFlag(const QJsonObject& json, const QString& key, WrongKind wrongKind)
{
    return checked(json.value(key), key, Kind::flag, wrongKind, [](const QJsonValue& v) { return v.toBool(); });
}

std::optional<QJsonArray> checkedList(const QJsonObject& json, const QString& key, WrongKind wrongKind)
{
    return checked(json.value(key), key, Kind::list, wrongKind, [](const QJsonValue& v) { return v.toArray(); });
}

QString isoText(const QDateTime& value)
{
    // Converting first means a UTC value is written as local clock time.
    const QDateTime local = value.toLocalTime();
    const QDate day = local.date();
    // Written in place for the four-digit years every record holds: catalogues and
    // journals write tens of thousands at once. Other years, and an invalid time, as
    // the general form writes them.
    if (!local.isValid() || day.year() < 1000 || day.year() > 9999)
        return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const QTime time = local.time();
    // Each field's digits, then the mark after it.
    const struct {
        int value;
        int digits;
        char16_t after;
    } fields[] = {{day.year(), 4, u'-'}, {day.month(), 2, u'-'}, {day.day(), 2, u'T'}, {time.hour(), 2, u':'},
        {time.minute(), 2, u':'}, {time.second(), 2, u'.'}, {time.msec(), 3, 0}};
    // The fields have 4+2+2+2+2+2+3 = 17 digits and six marks, 23 characters in all. They start
    // uninitialized, so the loop must fill every one; a change to the fields has to change this
    // size too.
    QString text(23, Qt::Uninitialized);
    char16_t* at = reinterpret_cast<char16_t*>(text.data());
    for (const auto& field : fields) {
        int value = field.value;
        // Filled from the right, since the remainder by 10 gives the last digit first, and leading
        // zeros come by themselves: 42 milliseconds in three digits writes 2, 4, 0 backwards,
        // giving "042".
        for (int d = field.digits - 1; d >= 0; --d) {
            at[d] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        at += field.digits;
        // The milliseconds carry 0 as their mark, so nothing is written after the last digit.
        if (field.after)
            *at++ = field.after;
    }
    return text;
}

std::optional<QDateTime> isoTime(QStringView text)
{
    // Text of the stored shape with an impossible date also gives none here and goes on to the
    // general reader.
    if (std::optional<QDateTime> stored = storedForm(text))
        return stored;
    QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString isoTextAsHeld(const QDateTime& value)
{
    // isoText would convert a UTC or fixed-offset time to local time and lose its zone, so only
    // local times go there.
    if (value.timeSpec() == Qt::LocalTime)
        return isoText(value);
    return value.toString(Qt::ISODateWithMs);
}

void putText(QVariantMap& map, const QString& key, const std::optional<QString>& value)
{
    // For none, a value already under the key stays as it is; it is not removed. The two writers
    // below do the same.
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
    // isoText writes no zone, so a UTC value read back through isoTime is held in local time.
    if (value)
        map.insert(key, isoText(*value));
}

QVariant nullable(const std::optional<QString>& value)
{
    // The nullptr variant is valid but null, so the key can stay in the map while the checked
    // readers count it as absent.
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace ravelin::stored
