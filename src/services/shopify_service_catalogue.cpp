/*
 * Reads the store's active and draft products page by page into one list. getProducts() sends the
 * same document each time and moves only the cursor, which each page's pageInfo supplies for the
 * next. A throttled page is asked for again after a wait, while any other failure ends the read
 * with its exception.
 */
#include "services/shopify_exception.h"
#include "services/shopify_service.h"

#include <QJsonArray>

namespace ravelin {

namespace {

// The store refuses a query whose requested cost is above 1,000 points. A page of
// 50 products × 50 variants × 6 levels asks for over 55,000, so the page is 7
// products of up to 5 variants with up to 6 levels each (about 880 points).
QString productsDocument()
{
    // The two nested lists ask for no pageInfo, so a product comes with its first variants and
    // levels up to these limits and no further.
    return QStringLiteral(
        "query GetProducts($first: Int!, $after: String, $query: String) {"
        " products(first: $first, after: $after, query: $query) {"
        " pageInfo { hasNextPage endCursor }"
        " nodes {"
        " id title vendor productType status tags descriptionHtml"
        " featuredImage { url }"
        " suppliers: metafield(namespace: \"custom\", key: \"suppliers\") { value }"
        " maxStockShop: metafield(namespace: \"custom\", key: \"MaxStockShop\") { value }"
        " maxStockShopDecember: metafield(namespace: \"custom\", key: \"MaxStockShopDecember\") { value }"
        " minStock: metafield(namespace: \"custom\", key: \"MinStock\") { value }"
        " stockValidated: metafield(namespace: \"custom\", key: \"StockValidated\") { value }"
        " supplierMappings: metafield(namespace: \"custom\", key: \"supplierMappings\") { value }"
        " variants(first: %1) { nodes {"
        " id title sku price compareAtPrice barcode"
        " inventoryItem { id tracked unitCost { amount currencyCode }"
        " inventoryLevels(first: %2) { nodes {"
        " location { id name } quantities(names: [\"available\", \"on_hand\"]) { name quantity }"
        " } } } } } } } }")
        .arg(ShopifyService::kVariantsPerProduct)
        .arg(ShopifyService::kLevelsPerVariant);
}

// Lower-cased first so that the message matches in whatever case it is written.
bool isThrottledPage(const ShopifyException& e) { return e.message().toLower().contains(QLatin1String("throttled")); }

} // namespace

QCoro::Task<QList<ShopifyProduct>> ShopifyService::getProducts(std::function<void(const QList<ShopifyProduct>&)> progress)
{
    const QString document = productsDocument();
    QList<ShopifyProduct> products;
    // A null cursor asks for the first page.
    QJsonValue cursor = QJsonValue::Null;
    for (;;) {
        const QJsonObject variables{{QStringLiteral("first"), kProductsPerPage}, {QStringLiteral("after"), cursor},
            {QStringLiteral("query"), QStringLiteral("(status:active OR status:draft)")}};
        std::optional<QJsonObject> data;
        for (int retry = 1;; ++retry) {
            try {
                data = co_await graphql(document, variables);
                break;
            } catch (const ShopifyException& e) {
                // With retry counted from 1, failures 1 to 4 wait 2, 4, 6 and 8 seconds, and the
                // fifth is thrown on to the caller. Each page starts again from 1.
                if (!isThrottledPage(e) || retry > 4)
                    throw;
            }
            // Waits outside the handler because C++ does not allow co_await inside a catch block.
            co_await sleep(std::chrono::seconds(2 * retry));
        }
        const QJsonObject connection = data->value(QLatin1String("products")).toObject();
        for (const QJsonValue& node : connection.value(QLatin1String("nodes")).toArray())
            products.append(ShopifyProduct::fromJson(node.toObject()));
        // Gets everything read so far, not just the newest page.
        if (progress)
            progress(products);
        const QJsonObject pageInfo = connection.value(QLatin1String("pageInfo")).toObject();
        if (!pageInfo.value(QLatin1String("hasNextPage")).toBool())
            break;
        cursor = pageInfo.value(QLatin1String("endCursor"));
    }
    co_return products;
}

} // namespace ravelin
