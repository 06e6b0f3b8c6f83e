/*
 * Translates between QVariant values and the typed JSON objects of the cloud database, and reads
 * its timestamps and answer bodies. encode and encodeFields call each other to go down through
 * maps and lists, and decode and decodeFields do the same on the way back. A value that fits no
 * known kind ends the whole conversion with an Error, so a caller gets no partly converted
 * document. The two time parsers share splitTime and report bad text as nullopt, which decode
 * turns into an Error. parseJson comes first for an answer, since it prepares negative zeros for
 * decodeDouble.
 */
#include "platform/cloud/firestore_value.h"

#include "platform/document_store/field_value.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace ravelin::platform::FirestoreValue {

namespace {

QJsonValue encodeDouble(double d)
{
    // JSON has no number for NaN or the infinities, and Qt would write them as null, so they
    // travel as text that decodeDouble recognises.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // QJsonDocument writes -0.0 as 0; a number given as text is read the same way.
    if (d == 0 && std::signbit(d))
        return QStringLiteral("-0");
    return d;
}

// Being noreturn, it lets the decoders end a failed branch, and decode its whole body, without a
// return value.
[[noreturn]] void unreadable(const QString& what)
{
    throw Error(QStringLiteral("The cloud database sent a value that cannot be read: %1").arg(what));
}

// Takes a JSON number as it is, and text for what a JSON number cannot carry: the three names and
// "-0".
double decodeDouble(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (!v.isString())
        unreadable(QStringLiteral("a doubleValue that is not a number"));
    const QString text = v.toString();
    if (text == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == u"Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == u"-Infinity")
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        unreadable(QStringLiteral("the doubleValue \"%1\"").arg(text));
    return d;
}

// Text is the normal form and covers the full 64-bit range; a plain JSON number is accepted under
// tighter limits.
qint64 decodeInteger(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound is 2^53. Above it neighbouring whole numbers share one double, so the digits
        // sent could already be lost. 3.0 passes, 3.5 is refused.
        if (d != std::floor(d) || std::abs(d) > 9007199254740992.0)
            unreadable(QStringLiteral("an integerValue that is not a whole number"));
        return qint64(d);
    }
    // A value that is neither number nor text gives an empty string here, which fails to convert
    // and is reported.
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    if (!ok)
        unreadable(QStringLiteral("the integerValue \"%1\"").arg(v.toString()));
    return n;
}

// The fraction stays as text so that each caller can choose its precision: milliseconds for stored
// values, nanoseconds for server times.
struct TimeParts {
    QDateTime seconds; // whole seconds, UTC
    QString fraction; // the digits after the point, at most nine
};

std::optional<TimeParts> splitTime(const QString& text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the optional fraction and 8 the zone. A tenth
    // fraction digit or a missing zone means no match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?([Zz]|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits, not ranges: month 13 or second 60 matches it and is turned away
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = m.captured(8);
    // Six characters mean a numeric offset; a bare Z leaves the offset at 0. For "-05:30" this
    // gives (5 * 60 + 30) * 60 = 19800, then -19800, so 10:00 local becomes 15:30 UTC.
    if (zone.size() == 6) {
        offsetSeconds = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone.front() == u'-')
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    return TimeParts{local.toUTC(), m.captured(7)};
}

} // namespace

QJsonObject encode(const QVariant& value)
{
    if (isNullValue(value))
        return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Both integer widths are sent alike, so an int comes back from decode as a qint64.
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    case QMetaType::Double:
        return {{QStringLiteral("doubleValue"), encodeDouble(value.toDouble())}};
    case QMetaType::QString:
        return {{QStringLiteral("stringValue"), value.toString()}};
    case QMetaType::QByteArray:
        return {{QStringLiteral("bytesValue"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return {{QStringLiteral("timestampValue"), formatTimestamp(value.toDateTime())}};
    case QMetaType::QVariantList: {
        QJsonArray values;
        for (const QVariant& e : value.toList())
            values.append(encode(e));
        QJsonObject array;
        // An empty list is sent as an arrayValue without "values"; decode reads the absent key as
        // an empty list again.
        if (!values.isEmpty())
            array.insert(QStringLiteral("values"), values);
        return {{QStringLiteral("arrayValue"), array}};
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QJsonObject mapValue;
        if (!map.isEmpty())
            mapValue.insert(QStringLiteral("fields"), encodeFields(map));
        return {{QStringLiteral("mapValue"), mapValue}};
    }
    default:
        // A type without a case above, such as an unsigned int, is refused rather than converted
        // silently.
        throw Error(QStringLiteral("A value of type %1 cannot be sent to the cloud database")
                        .arg(QString::fromLatin1(value.typeName())));
    }
}

// Keys are taken literally: a dot in a key does not split it into a path.
QJsonObject encodeFields(const QVariantMap& fields)
{
    QJsonObject out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.insert(it.key(), encode(it.value()));
    return out;
}

QVariant decode(const QJsonValue& json)
{
    // With exactly one key guaranteed, constBegin below is the kind, whatever it is called.
    if (!json.isObject() || json.toObject().size() != 1)
        unreadable(QStringLiteral("a value that is not an object with one kind"));
    const QJsonObject object = json.toObject();
    const QString kind = object.constBegin().key();
    const QJsonValue v = object.constBegin().value();
    if (kind == u"nullValue")
        return FieldValue::null();
    if (kind == u"booleanValue") {
        if (!v.isBool())
            unreadable(QStringLiteral("a booleanValue that is not true or false"));
        return v.toBool();
    }
    if (kind == u"integerValue")
        return QVariant::fromValue(decodeInteger(v));
    if (kind == u"doubleValue")
        return decodeDouble(v);
    if (kind == u"stringValue") {
        if (!v.isString())
            unreadable(QStringLiteral("a stringValue that is not text"));
        return v.toString();
    }
    if (kind == u"bytesValue") {
        // Without the abort flag Qt skips characters outside the base64 alphabet and would return
        // altered bytes instead of an error.
        const auto decoded = QByteArray::fromBase64Encoding(
            v.toString().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            unreadable(QStringLiteral("a bytesValue that is not base64"));
        return *decoded;
    }
    if (kind == u"timestampValue") {
        const std::optional<QDateTime> time = parseTimestamp(v.toString());
        if (!time)
            unreadable(QStringLiteral("the timestampValue \"%1\"").arg(v.toString()));
        return *time;
    }
    if (kind == u"arrayValue") {
        if (!v.isObject())
            unreadable(QStringLiteral("an arrayValue that is not an object"));
        QVariantList list;
        for (const QJsonValue& e : v.toObject().value(QStringLiteral("values")).toArray())
            list.append(decode(e));
        return list;
    }
    if (kind == u"mapValue") {
        if (!v.isObject())
            unreadable(QStringLiteral("a mapValue that is not an object"));
        return decodeFields(v.toObject().value(QStringLiteral("fields")));
    }
    // Kinds that the database has but encode never produces, such as geoPointValue, end here.
    unreadable(QStringLiteral("a value of the kind \"%1\", which this system does not use").arg(kind));
}

QVariantMap decodeFields(const QJsonValue& fields)
{
    // A document or map without fields arrives with no "fields" key at all, which means empty and
    // not broken.
    if (fields.isUndefined() || fields.isNull())
        return {};
    if (!fields.isObject())
        unreadable(QStringLiteral("fields that are not an object"));
    QVariantMap out;
    const QJsonObject object = fields.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.insert(it.key(), decode(it.value()));
    return out;
}

QString formatTimestamp(const QDateTime& time)
{
    // The change to UTC has to come first, because the Z is appended as plain text whatever the
    // zone of the time was.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> parseTimestamp(const QString& text)
{
    const std::optional<TimeParts> parts = splitTime(text);
    if (!parts)
        return std::nullopt;
    // Padding on the right keeps the place value: "5" becomes "500", 500 ms, and not 5 ms.
    // "123456" is cut to 123, and no fraction gives 0.
    const int millis = parts->fraction.left(3).leftJustified(3, u'0').toInt();
    return parts->seconds.addMSecs(millis);
}

std::optional<qint64> parseServerTime(const QString& text)
{
    const std::optional<TimeParts> parts = splitTime(text);
    if (!parts)
        return std::nullopt;
    // Padded to nine digits for the same reason: "1970-01-01T00:00:01.5Z" gives 1 * 1000000000 +
    // 500000000 = 1500000000.
    const qint64 nanos = parts->fraction.leftJustified(9, u'0').toLongLong();
    return parts->seconds.toSecsSinceEpoch() * 1'000'000'000LL + nanos;
}

QJsonDocument parseJson(const QByteArray& body)
{
    QByteArray text = body;
    // Only a value of the kind doubleValue can be -0 here: rewrite it as the text form,
    // which decode reads with its sign. Inside a JSON string the quote before the colon
    // would be escaped, so string contents never match.
    if (text.contains("Value\": -0") || text.contains("Value\":-0")) {
        // The lookahead demands a comma or closing brace after the zero, so -0.0 and -0e5 are
        // rewritten but -0.5 stays a number.
        static const QRegularExpression negativeZero(
            QStringLiteral(R"("doubleValue"\s*:\s*-0(?:\.0*)?(?:[eE][+-]?\d+)?(?=\s*[,}]))"));
        text = QString::fromUtf8(text).replace(negativeZero, QStringLiteral("\"doubleValue\":\"-0\"")).toUtf8();
    }
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // An empty body counts as invalid JSON too. Whether the top level is an object or an array is
    // left to the caller.
    if (error.error != QJsonParseError::NoError)
        throw Error(
            QStringLiteral("The cloud database sent an answer that is not valid JSON (%1)").arg(error.errorString()));
    return doc;
}

} // namespace ravelin::platform::FirestoreValue
