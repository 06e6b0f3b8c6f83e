#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ravelin {

// JSON objects whose member order matters. QJsonObject (and the cloud database's maps)
// sort keys; these keep the order of the text. Each member's value is kept as its own
// compact JSON text, so nested objects can be read in order the same way.
using OrderedMembers = QList<QPair<QString, QByteArray>>;

// The members of a JSON object in document order; nothing when the text is not valid
// JSON or not an object.
std::optional<OrderedMembers> parseOrderedObject(QByteArrayView json);

// An object text with the members in the given order.
QByteArray writeOrderedObject(const OrderedMembers& members);

// Compact JSON text of one value, and back.
QByteArray jsonText(const QJsonValue& value);
std::optional<QJsonValue> jsonValue(QByteArrayView text);

} // namespace ravelin
