/*
 * Turns one location node into a ShopifyLocation, throwing before anything is built when the id or
 * name is unusable.
 */
#include "models/online_store/shopify_location.h"

#include "platform/error.h"

namespace ravelin {

ShopifyLocation ShopifyLocation::fromJson(const QJsonObject& node)
{
    const QJsonValue id = node.value(QLatin1String("id"));
    const QJsonValue name = node.value(QLatin1String("name"));
    if (!id.isString() || !name.isString())
        throw Error(QStringLiteral("Cannot read a location: it needs an \"id\" and a \"name\" text"));
    // Absent, null and wrong-kind values, such as the text "false", all leave the location active.
    const QJsonValue active = node.value(QLatin1String("isActive"));
    return {id.toString(), name.toString(), active.isBool() ? active.toBool() : true};
}

} // namespace ravelin
