/*
 * Each method awaits one GraphQL query through the shared client, then reads the result with
 * defaulting JSON lookups, so a missing field gives empty text rather than an error.
 */
#include "services/online_store/shopify_shop_api.h"

#include "services/online_store/shopify_client.h"

#include <QJsonObject>
#include <QStringList>

namespace ravelin {

QCoro::Task<QString> ShopifyShopApi::testConnection()
{
    const QJsonObject data = co_await client_->graphql(QLatin1String("{ shop { name myshopifyDomain } }"));
    co_return data.value(QLatin1String("shop")).toObject().value(QLatin1String("name")).toString();
}

QCoro::Task<QString> ShopifyShopApi::getShopAddress()
{
    const QJsonObject data =
        co_await client_->graphql(QLatin1String("{ shop { shopAddress { address1 address2 city province zip } } }"));
    const QJsonObject address =
        data.value(QLatin1String("shop")).toObject().value(QLatin1String("shopAddress")).toObject();
    QStringList lines;
    // The key order here sets the line order, not the reply's.
    for (const char* key : {"address1", "address2", "city", "province", "zip"}) {
        const QString line = address.value(QLatin1String(key)).toString();
        // A null field also reads as empty: "1 High St", null, "Leeds" gives two lines, without a
        // gap.
        if (!line.isEmpty())
            lines.append(line);
    }
    co_return lines.join(u'\n');
}

} // namespace ravelin
