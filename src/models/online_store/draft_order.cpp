#include "models/online_store/draft_order.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "platform/whole_number.h"

#include <QJsonArray>

#include <cmath>

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString localId = QStringLiteral("_localId");
const QString name = QStringLiteral("name");
const QString customAttributes = QStringLiteral("customAttributes");
const QString attributeKey = QStringLiteral("key");
const QString attributeValue = QStringLiteral("value");
const QString status = QStringLiteral("status");
const QString lineItems = QStringLiteral("lineItems");
const QString nodes = QStringLiteral("nodes");
const QString totalPriceSet = QStringLiteral("totalPriceSet");
const QString originalUnitPriceSet = QStringLiteral("originalUnitPriceSet");
const QString shopMoney = QStringLiteral("shopMoney");
const QString amount = QStringLiteral("amount");
const QString currencyCode = QStringLiteral("currencyCode");
const QString title = QStringLiteral("title");
const QString quantity = QStringLiteral("quantity");
const QString variant = QStringLiteral("variant");
const QString sourceLocationId = QStringLiteral("_sourceLocationId");
} // namespace key

QJsonObject moneySet(double amount, const QString& currencyCode)
{
    const QJsonObject money{{key::amount, QString::number(amount, 'f', 2)}, {key::currencyCode, currencyCode}};
    return QJsonObject{{key::shopMoney, money}};
}

struct Money {
    double amount = 0;
    QString currencyCode;
};

Money readMoneySet(const QJsonObject& json, const QString& setKey)
{
    const QJsonObject money = json.value(setKey).toObject().value(key::shopMoney).toObject();
    bool ok = false;
    const double amount = money.value(key::amount).toString().toDouble(&ok);
    const QJsonValue currency = money.value(key::currencyCode);
    return {ok && std::isfinite(amount) ? amount : 0,
        currency.isString() ? currency.toString() : DraftOrderLineItem::kDefaultCurrency};
}

QString requiredId(const QJsonObject& json, const char* what)
{
    const QJsonValue id = json.value(key::id);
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
    QJsonObject json{{key::id, id}, {key::title, title}, {key::quantity, quantity},
        {key::originalUnitPriceSet, moneySet(price, currencyCode)}};
    if (variantId)
        json.insert(key::variant, QJsonObject{{key::id, *variantId}});
    if (locationId)
        json.insert(key::sourceLocationId, *locationId);
    return json;
}

DraftOrderLineItem DraftOrderLineItem::fromJson(const QJsonObject& json)
{
    DraftOrderLineItem line;
    line.id = requiredId(json, "draft order line");
    line.title = json.value(key::title).toString();
    if (json.contains(key::quantity)) {
        const QJsonValue quantity = json.value(key::quantity);
        const std::optional<qint64> whole = quantity.isDouble()
            ? platform::wholeWithin<qint64>(quantity.toDouble(), -platform::kLargestExactWhole,
                  platform::kLargestExactWhole)
            : std::nullopt;
        if (!whole || double(*whole) != quantity.toDouble())
            throw Error(QStringLiteral("The draft order line %1 has a quantity that is not a whole number.").arg(line.id));
        line.quantity = *whole;
    }
    line.variantId = optionalText(json.value(key::variant).toObject().value(key::id));
    const Money money = readMoneySet(json, key::originalUnitPriceSet);
    line.price = money.amount;
    line.currencyCode = money.currencyCode;
    line.locationId = optionalText(json.value(key::sourceLocationId));
    return line;
}

QJsonObject DraftOrder::toJson() const
{
    QJsonArray attributes;
    if (tabName)
        attributes.append(QJsonObject{{key::attributeKey, kTabNameKey}, {key::attributeValue, *tabName}});
    QJsonArray lines;
    for (const DraftOrderLineItem& line : lineItems)
        lines.append(line.toJson());
    return QJsonObject{{key::id, id}, {key::localId, localId}, {key::name, name}, {key::customAttributes, attributes},
        {key::status, status}, {key::lineItems, QJsonObject{{key::nodes, lines}}},
        {key::totalPriceSet, moneySet(totalPrice, currencyCode)}};
}

DraftOrder DraftOrder::fromJson(const QJsonObject& json)
{
    DraftOrder order;
    order.id = requiredId(json, "draft order");
    order.localId = optionalText(json.value(key::localId)).value_or(platform::uuidV4());
    order.name = json.value(key::name).toString();
    for (const QJsonValue& attribute : json.value(key::customAttributes).toArray()) {
        const QJsonObject pair = attribute.toObject();
        if (pair.value(key::attributeKey).toString() == kTabNameKey) {
            order.tabName = pair.value(key::attributeValue).toString();
            break;
        }
    }
    order.status = optionalText(json.value(key::status)).value_or(kOpen);
    for (const QJsonValue& node : json.value(key::lineItems).toObject().value(key::nodes).toArray())
        order.lineItems.append(DraftOrderLineItem::fromJson(node.toObject()));
    const Money money = readMoneySet(json, key::totalPriceSet);
    order.totalPrice = money.amount;
    order.currencyCode = money.currencyCode;
    return order;
}

} // namespace ravelin
