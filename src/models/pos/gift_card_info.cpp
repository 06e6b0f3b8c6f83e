/*
 * Reads one gift-card node of the online store, insisting only on a text id.
 */
#include "models/pos/gift_card_info.h"

#include "models/online_store/shopify_order.h"
#include "platform/error.h"

namespace ravelin {

GiftCardInfo GiftCardInfo::fromJson(const QJsonObject& node)
{
    const QJsonValue id = node.value(QLatin1String("id"));
    if (!id.isString())
        throw Error(QStringLiteral("Cannot read a gift card: \"id\" is not text"));
    // toObject gives an empty object when the balance is missing or of another kind, so the amount
    // is then undefined. A JSON number is passed on as no amount too, since only text is accepted.
    const QJsonValue amount = node.value(QLatin1String("balance")).toObject().value(QLatin1String("amount"));
    GiftCardInfo card;
    card.id = id.toString();
    card.balance = poundsOf(amount.isString() ? std::optional<QString>(amount.toString()) : std::nullopt);
    card.lastCharacters = node.value(QLatin1String("lastCharacters")).toString();
    card.enabled = node.value(QLatin1String("enabled")).toBool(false);
    return card;
}

} // namespace ravelin
