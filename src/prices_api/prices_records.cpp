/*
 * Turns the JSON of a price search into products and their offers. Members go through small typed
 * readers that give none for an absent one and throw ravelin::Error for one of another type; the
 * product id alone accepts whatever JSON type comes. PricesProduct::fromJson calls
 * PricesOffer::fromJson for each entry of its list, so one wrong member in one offer fails the
 * whole product.
 */
#include "prices_api/prices_records.h"

#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace ravelin {

namespace {

[[noreturn]] void wrongPricesType(const char* key, const char* wanted)
{
    throw Error(QStringLiteral("The PricesAPI answer is not valid: \"%1\" must be %2")
                    .arg(QLatin1String(key), QLatin1String(wanted)));
}

// QJsonObject::value gives Undefined for a missing key and Null for an explicit null; both count
// as absent, so neither is a type error.
bool absentValue(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

std::optional<QString> pricesText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (absentValue(value))
        return std::nullopt;
    if (!value.isString())
        wrongPricesType(key, "text");
    return value.toString();
}

std::optional<double> pricesNumber(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (absentValue(value))
        return std::nullopt;
    if (!value.isDouble())
        wrongPricesType(key, "a number");
    return value.toDouble();
}

// Any JSON value as text: a number as its decimal digits, text as it is.
QString pricesIdText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 9.0e15, which is under 2^53, a whole double is exact and fits a qint64, so 12345.0
        // becomes "12345".
        if (std::floor(number) == number && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        // Seventeen significant digits keep any two different doubles apart as text: 2.5 stays
        // "2.5", while 0.1 becomes "0.10000000000000001".
        return QString::number(number, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Callers rule out absent values first, so what is left here is an object.
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

PricesOffer PricesOffer::fromJson(const QJsonObject& json)
{
    PricesOffer offer;
    offer.seller = pricesText(json, "seller").value_or(offer.seller);
    // An absent price becomes 0 here, whereas a product without a price keeps none.
    offer.price = pricesNumber(json, "price").value_or(0);
    offer.stock = pricesText(json, "stock");
    offer.deliveryInfo = pricesText(json, "delivery_info");
    offer.url = pricesText(json, "url");
    pricesText(json, "currency");
    return offer;
}

PricesProduct PricesProduct::fromJson(const QJsonObject& json)
{
    PricesProduct product;
    const QJsonValue pid = json.value(QLatin1String("pid"));
    const QJsonValue id = json.value(QLatin1String("id"));
    // A null "pid" falls through to "id", but a "pid" of empty text is present and wins.
    if (!absentValue(pid))
        product.id = pricesIdText(pid);
    else if (!absentValue(id))
        product.id = pricesIdText(id);
    product.title = pricesText(json, "title").value_or(product.title);
    product.source = pricesText(json, "source");
    product.price = pricesNumber(json, "price");
    product.currency = pricesText(json, "currency");
    product.image = pricesText(json, "image");
    pricesText(json, "delivery");
    const QJsonValue offers = json.value(QLatin1String("offers"));
    // Without "offers" the list stays empty; any other value but an array is an error.
    if (!absentValue(offers)) {
        if (!offers.isArray())
            wrongPricesType("offers", "a list");
        for (const QJsonValue& each : offers.toArray()) {
            if (!each.isObject())
                wrongPricesType("offers", "a list of objects");
            product.offers.append(PricesOffer::fromJson(each.toObject()));
        }
    }
    return product;
}

} // namespace ravelin
