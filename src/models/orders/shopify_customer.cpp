/*
 * Builds a ShopifyCustomer from a JSON node, with small helpers that turn one value each into a
 * field. The id and createdAt are checked before the struct is filled, so a failure leaves no
 * half-read customer. The remaining fields do not fail when absent: they become empty, none or a
 * default.
 */
#include "models/orders/shopify_customer.h"

#include "platform/error.h"

#include <QJsonArray>

namespace ravelin {

namespace {

// Keeps an empty text apart from no text: "" is returned as it is, while null, a number or a
// missing key gives none.
std::optional<QString> optionalText(const QJsonObject& node, const char* key)
{
    const QJsonValue value = node.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The store sends the count as text (an unsigned 64-bit scalar); a number is taken too.
qint64 orderCount(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toInteger();
    // "12" gives 12; null, "abc" or a count beyond the signed 64-bit range fails to convert and
    // gives 0.
    bool ok = false;
    const qint64 count = value.toString().toLongLong(&ok);
    return ok ? count : 0;
}

std::optional<QDateTime> instant(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // An offset in the text is applied here: 10:00+01:00 becomes 09:00 UTC.
    return parsed.toUTC();
}

std::optional<QString> addressLine(const QJsonValue& value)
{
    const QJsonObject address = value.toObject();
    QStringList parts;
    // Empty parts are skipped so that no stray separator appears: without address1, "York" and
    // "UK" give "York, UK".
    for (const char* key : {"address1", "city", "country"}) {
        const QString part = address.value(QLatin1String(key)).toString();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

} // namespace

ShopifyCustomer ShopifyCustomer::fromJson(const QJsonObject& node)
{
    const QJsonValue id = node.value(QLatin1String("id"));
    if (!id.isString())
        throw Error(QStringLiteral("Cannot read a customer of the online store: it has no \"id\" text"));
    const std::optional<QDateTime> created = instant(node.value(QLatin1String("createdAt")));
    if (!created)
        throw Error(QStringLiteral("Cannot read the online store's customer %1: it has no readable \"createdAt\" time")
                .arg(id.toString()));

    ShopifyCustomer customer;
    customer.id = id.toString();
    customer.displayName = node.value(QLatin1String("displayName")).toString();
    customer.email = optionalText(node, "email");
    customer.phone = optionalText(node, "phone");
    customer.numberOfOrders = orderCount(node.value(QLatin1String("numberOfOrders")));
    const QJsonObject spent = node.value(QLatin1String("amountSpent")).toObject();
    // A missing or null amountSpent reads as an empty object, so both the amount and the currency
    // take their defaults.
    customer.amountSpent = spent.value(QLatin1String("amount")).toString(QStringLiteral("0.00"));
    customer.currencyCode = spent.value(QLatin1String("currencyCode")).toString(QStringLiteral("GBP"));
    customer.createdAt = *created;
    // A null lastOrder also becomes an empty object, in which instant finds no text and gives
    // none.
    customer.lastOrderAt = instant(node.value(QLatin1String("lastOrder")).toObject().value(QLatin1String("processedAt")));
    customer.defaultAddress = addressLine(node.value(QLatin1String("defaultAddress")));
    for (const QJsonValue& tag : node.value(QLatin1String("tags")).toArray())
        customer.tags.append(tag.toString());
    return customer;
}

} // namespace ravelin
