/*
 * Reads and writes JSON objects through simdjson and Qt. Objects are taken apart and rebuilt as
 * lists of key and value text, while single values pass through a one-element array in both
 * directions.
 */
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

namespace ravelin {

std::optional<OrderedMembers> parseOrderedObject(QByteArrayView json)
{
    // The parser owns the memory that root and its fields point into, so keys and values are
    // copied out before it goes.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(json.data(), size_t(json.size())).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    OrderedMembers members;
    for (const auto field : object) {
        const std::string text = simdjson::minify(field.value);
        members.append({QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
            QByteArray(text.data(), qsizetype(text.size()))});
    }
    return members;
}

QByteArray writeOrderedObject(const OrderedMembers& members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonText(QJsonValue(members[i].first));
        out += ':';
        // The value goes in as it stands, so it must already be valid JSON text; only the key is
        // escaped, by jsonText.
        out += members[i].second;
    }
    out += '}';
    return out;
}

QByteArray jsonText(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects; wrap the value and cut the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> jsonValue(QByteArrayView text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toByteArray() + "]", &error);
    // The size test rejects text that is valid only inside brackets: "1,2" would give two elements
    // and an empty text none.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

} // namespace ravelin
