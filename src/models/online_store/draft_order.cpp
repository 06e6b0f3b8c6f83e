/*
 * Converts draft orders and their lines to and from the online store's nested JSON shape. An order
 * reads its own fields and hands each node to the line reader; both share the helpers for ids,
 * optional text and money. A missing id or a bad quantity throws and so stops the whole order,
 * while bad money or missing text falls back to a default. Device-only keys travel in the same
 * object, so a draft written here can be read back with them.
 */
#include "models/online_store/draft_order.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "platform/whole_number.h"

#include <QJsonArray>

#include <cmath>

namespace ravelin {

namespace {
// The amount is written as text with two decimals, so 12.5 becomes "12.50" and finer fractions are
// lost on a round trip.
QJsonObject moneySet(double amount, const QString& currencyCode)
{
    const QJsonObject money{
        {DraftOrderLineItem::kAmount, QString::number(amount, 'f', 2)}, {DraftOrderLineItem::kCurrencyCode, currencyCode}};
    return QJsonObject{{DraftOrderLineItem::kShopMoney, money}};
}

struct Money {
    double amount = 0;
    QString currencyCode;
};

// Missing levels read as empty objects, so an absent set gives 0 in the default currency. The
// amount must be text: a JSON number reads as empty text and gives 0. The finite check is needed
// because "inf" and "nan" parse successfully.
Money readMoneySet(const QJsonObject& json, const QString& setKey)
{
    const QJsonObject money = json.value(setKey).toObject().value(DraftOrderLineItem::kShopMoney).toObject();
    bool ok = false;
    const double amount = money.value(DraftOrderLineItem::kAmount).toString().toDouble(&ok);
    const QJsonValue currency = money.value(DraftOrderLineItem::kCurrencyCode);
    return {ok && std::isfinite(amount) ? amount : 0,
        currency.isString() ? currency.toString() : DraftOrderLineItem::kDefaultCurrency};
}

// A numeric id is refused as well as a missing one; the label goes into the error to tell an order
// from a line.
QString requiredId(const QJsonObject& json, const char* what)
{
    const QJsonValue id = json.value(DraftOrder::kId);
    if (!id.isString())
        throw Error(QStringLiteral("The %1 has no text id.").arg(QLatin1String(what)));
    return id.toString();
}

std::optional<QString> optionalText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
} // namespace

QJsonObject DraftOrderLineItem::toJson() const
{
    QJsonObject json{{kId, id}, {kTitle, title}, {kQuantity, quantity},
        {kOriginalUnitPriceSet, moneySet(price, currencyCode)}};
    if (variantId)
        json.insert(kVariant, QJsonObject{{kId, *variantId}});
    if (locationId)
        json.insert(kSourceLocationId, *locationId);
    return json;
}

DraftOrderLineItem DraftOrderLineItem::fromJson(const QJsonObject& json)
{
    DraftOrderLineItem line;
    line.id = requiredId(json, "draft order line");
    line.title = json.value(kTitle).toString();
    // An absent quantity keeps the default of 1, but a key present with null or text throws.
    if (json.contains(kQuantity)) {
        const QJsonValue quantity = json.value(kQuantity);
        const std::optional<qint64> whole = quantity.isDouble()
            ? platform::wholeWithin<qint64>(quantity.toDouble(), -platform::kLargestExactWhole,
                  platform::kLargestExactWhole)
            : std::nullopt;
        // Comparing the result with the original number refuses a fraction such as 1.5 even if the
        // conversion had cut it. It also runs before the value is used, since the optional may be
        // empty.
        if (!whole || double(*whole) != quantity.toDouble())
            throw Error(QStringLiteral("The draft order line %1 has a quantity that is not a whole number.").arg(line.id));
        line.quantity = *whole;
    }
    line.variantId = optionalText(json.value(kVariant).toObject().value(kId));
    const Money money = readMoneySet(json, kOriginalUnitPriceSet);
    line.price = money.amount;
    line.currencyCode = money.currencyCode;
    line.locationId = optionalText(json.value(kSourceLocationId));
    return line;
}

QJsonObject DraftOrder::toJson() const
{
    // The tab name is the one custom attribute the struct holds, so others the store had on the
    // order are not written back. Without a tab name the array is empty.
    QJsonArray attributes;
    if (tabName)
        attributes.append(QJsonObject{{kAttributeKey, kTabNameKey}, {kAttributeValue, *tabName}});
    QJsonArray lines;
    for (const DraftOrderLineItem& line : lineItems)
        lines.append(line.toJson());
    return QJsonObject{{kId, id}, {kLocalId, localId}, {kName, name}, {kCustomAttributes, attributes},
        {kStatus, status}, {kLineItems, QJsonObject{{kNodes, lines}}},
        {kTotalPriceSet, moneySet(totalPrice, currencyCode)}};
}

DraftOrder DraftOrder::fromJson(const QJsonObject& json)
{
    DraftOrder order;
    order.id = requiredId(json, "draft order");
    // A node without a local id gets a new one on each read, so two reads of it compare unequal;
    // withLocalId can restore a known one.
    order.localId = optionalText(json.value(kLocalId)).value_or(platform::uuidV4());
    order.name = json.value(kName).toString();
    for (const QJsonValue& attribute : json.value(kCustomAttributes).toArray()) {
        const QJsonObject pair = attribute.toObject();
        if (pair.value(kAttributeKey).toString() == kTabNameKey) {
            order.tabName = pair.value(kAttributeValue).toString();
            // The first matching attribute wins. If its value is not text, the tab name is set but
            // empty, which differs from having none.
            break;
        }
    }
    order.status = optionalText(json.value(kStatus)).value_or(kOpen);
    for (const QJsonValue& node : json.value(kLineItems).toObject().value(kNodes).toArray())
        order.lineItems.append(DraftOrderLineItem::fromJson(node.toObject()));
    // The total is taken as stored and is not added up from the lines, so the two may differ.
    const Money money = readMoneySet(json, kTotalPriceSet);
    order.totalPrice = money.amount;
    order.currencyCode = money.currencyCode;
    return order;
}

} // namespace ravelin
