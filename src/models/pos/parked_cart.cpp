/*
 * Writes the list of parked carts as JSON text and reads it back, leaving each cart's own fields
 * to PosCartState. Reading is all or nothing: one entry that cannot be read throws and no list is
 * returned.
 */
#include "models/pos/parked_cart.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/json_text_writer.h"
#include "utils/ordered_json.h"
#include "utils/pence.h"

#include <QJsonArray>

namespace ravelin {

// Counts units rather than lines: quantities 2 and 3 give 5.
qint64 ParkedCart::itemCount() const
{
    qint64 units = 0;
    for (const PosCartItem& item : cart.items)
        units = pence::add(units, item.quantity);
    return units;
}

QByteArray ParkedCart::listToJsonText(const QList<ParkedCart>& carts)
{
    JsonTextWriter out;
    out.beginArray();
    for (const ParkedCart& parked : carts) {
        out.beginObject();
        out.key("id");
        out.string(parked.id);
        out.key("label");
        out.string(parked.label);
        out.key("parkedAt");
        out.string(stored::isoText(parked.parkedAt));
        out.key("cart");
        parked.cart.writeJson(out);
        out.endObject();
    }
    out.endArray();
    return out.take();
}

QList<ParkedCart> ParkedCart::listFromJsonText(const QByteArray& text, const QDateTime& now)
{
    const std::optional<QJsonValue> list = jsonValue(text);
    if (!list || !list->isArray())
        throw Error(QStringLiteral("The parked carts are not a JSON list."));
    QList<ParkedCart> carts;
    for (const QJsonValue& entry : list->toArray()) {
        const QJsonObject json = entry.toObject();
        // toObject() gives an empty object for an entry of another kind, so the entry itself is
        // tested too.
        if (!entry.isObject() || !json.value("id").isString() || !json.value("cart").isObject())
            throw Error(QStringLiteral("A parked cart has no text id or no cart."));
        ParkedCart parked;
        parked.id = json.value("id").toString();
        parked.label = json.value("label").toString();
        // The date reader looks its value up by key in a variant map, so the single field is
        // wrapped in one.
        const QVariantMap when{{QStringLiteral("parkedAt"), json.value("parkedAt").toVariant()}};
        parked.parkedAt = stored::optionalDateTime(when, QStringLiteral("parkedAt")).value_or(now);
        // A cart that PosCartState refuses throws from here and ends the whole read.
        parked.cart = PosCartState::fromJson(json.value("cart").toObject());
        carts.append(std::move(parked));
    }
    return carts;
}

} // namespace ravelin
