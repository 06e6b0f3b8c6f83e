#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ravelin::platform {

// The cloud database's typed values in their JSON form: one object per value whose
// single key names its kind ("integerValue", "mapValue", …). Stored values map onto
// QVariant as the document store gives them: null, bool, qint64 (sent as text, so no
// digit is lost), double (NaN and the infinities as their names), text, timestamp
// (UTC, milliseconds), bytes (base64), list and map.
namespace FirestoreValue {

QJsonObject encode(const QVariant& value);
// A document's "fields": each key to its encoded value.
QJsonObject encodeFields(const QVariantMap& fields);

// Throws ravelin::Error naming what could not be read.
QVariant decode(const QJsonValue& value);
QVariantMap decodeFields(const QJsonValue& fields);

// RFC 3339 in UTC with milliseconds, as timestamps are sent.
QString formatTimestamp(const QDateTime& time);
// Any RFC 3339 time; fractions below a millisecond are dropped.
std::optional<QDateTime> parseTimestamp(const QString& text);
// A server time (update, read or commit time) at its full precision, in nanoseconds
// since 1970; nullopt when the text is not a time.
std::optional<qint64> parseServerTime(const QString& text);

// Parses an answer of the database. A double written as -0 keeps its sign, which
// QJsonDocument alone would drop. Throws ravelin::Error when the body is not JSON.
QJsonDocument parseJson(const QByteArray& body);

} // namespace FirestoreValue

} // namespace ravelin::platform
