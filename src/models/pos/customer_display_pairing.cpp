/*
 * Writes and reads the JSON text that links a customer display to a till. The "t" value "cdpair"
 * marks the text as a pairing, so other JSON is turned away before its ids are used. Parsing gives
 * a pairing only after every check has passed.
 */
#include "models/pos/customer_display_pairing.h"

#include "utils/json_text_writer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

QString CustomerDisplayPairing::pairingCode() const
{
    JsonTextWriter writer;
    writer.beginObject();
    writer.key("t");
    writer.string("cdpair");
    writer.key("storeId");
    writer.string(storeId);
    writer.key("tillId");
    writer.string(tillId);
    writer.key("tillName");
    writer.string(tillName);
    writer.endObject();
    return QString::fromUtf8(writer.text());
}

bool CustomerDisplayPairing::isPathSegment(const QString& id)
{
    return !id.isEmpty() && !id.contains(u'/') && id != u"." && id != u"..";
}

std::optional<CustomerDisplayPairing> CustomerDisplayPairing::tryParse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Malformed JSON yields a null document rather than an exception, so the object test below
    // covers it as well as arrays.
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue kind = object.value(QStringLiteral("t"));
    const QJsonValue store = object.value(QStringLiteral("storeId"));
    const QJsonValue till = object.value(QStringLiteral("tillId"));
    const QJsonValue name = object.value(QStringLiteral("tillName"));
    // toString gives empty text for a missing or non-text "t", so this comparison refuses those
    // too.
    if (kind.toString() != u"cdpair" || !store.isString() || !till.isString())
        return std::nullopt;
    if (!isPathSegment(store.toString()) || !isPathSegment(till.toString()))
        return std::nullopt;
    // The name is optional: missing or null becomes empty text, but a number or an object refuses
    // the whole code.
    if (!name.isUndefined() && !name.isNull() && !name.isString())
        return std::nullopt;
    return CustomerDisplayPairing{store.toString(), till.toString(), name.toString()};
}

} // namespace ravelin
