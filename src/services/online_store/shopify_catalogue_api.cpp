/*
 * Downloads the catalogue page by page and looks up current prices and costs in batches of ids.
 * getProducts walks the product pages, has withAllVariants complete each product and turns the
 * result into a record; both fetch through cataloguePage. One budgetWaitMs runs through the whole
 * download, so the reply to one request sets the pause before the next, be it for products or
 * variants. The price and cost lookups stay outside that pacing and leave throttling to
 * graphqlWithThrottleRetry.
 */
#include "services/online_store/shopify_catalogue_api.h"

#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/json_builders.h"

#include <QJsonArray>
#include <QSet>

namespace ravelin {

namespace {

// The store refuses a query whose requested cost is above 1,000 points; a variant
// with its levels costs 23. A page of products asks for kVariantsPerProduct variants
// of each (about 880 points in all); a product with more has the rest fetched in
// pages of kVariantsPerFollowUpPage (about 920 points).
QString variantSelection()
{
    // Goes inside a variants connection that the calling document opens and closes; its own braces
    // balance. pageInfo has to stay in the selection, since PageCursors ends a listing whose page
    // lacks it.
    return QStringLiteral(
        " pageInfo { hasNextPage endCursor }"
        " nodes {"
        " id title sku price compareAtPrice barcode"
        " inventoryItem { id tracked unitCost { amount currencyCode }"
        " inventoryLevels(first: %1) { nodes {"
        " location { id name } quantities(names: [\"available\", \"on_hand\"]) { name quantity }"
        " } } } }")
        .arg(ShopifyCatalogueApi::kLevelsPerVariant);
}

QString productsDocument()
{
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
               " variants(first: %1) {")
        .arg(ShopifyCatalogueApi::kVariantsPerProduct)
        + variantSelection() + QStringLiteral(" } } } }");
}

QString variantsDocument()
{
    // Uses the same selection as the product page, so follow-up nodes have the same shape as the
    // first ones and can be appended to them.
    return QStringLiteral("query GetProductVariants($id: ID!, $first: Int!, $after: String) {"
                          " product(id: $id) { variants(first: $first, after: $after) {")
        + variantSelection() + QStringLiteral(" } } }");
}

bool isThrottledPage(const ShopifyException& e) { return e.message().toLower().contains(QLatin1String("throttled")); }

} // namespace

// budgetWaitMs is a reference held across suspensions, so the caller's variable must live until
// the task ends; both callers await it directly.
QCoro::Task<QJsonObject> ShopifyCatalogueApi::cataloguePage(QString document, QJsonObject variables, qint64& budgetWaitMs)
{
    // The previous reply told how long the budget takes to hold another request of its
    // cost: waiting that long beats being refused and retried.
    if (budgetWaitMs > 0)
        co_await client_->sleep(std::chrono::milliseconds(budgetWaitMs));
    for (int retry = 1;; ++retry) {
        try {
            const QJsonObject reply = co_await client_->graphqlRaw(document, variables);
            budgetWaitMs = ShopifyClient::budgetRefillMs(reply);
            co_return ShopifyClient::replyData(reply);
        } catch (const ShopifyException& e) {
            // The fifth throttled answer in a row is passed on, and other failures are passed on
            // at once.
            if (!isThrottledPage(e) || retry > 4)
                throw;
        }
        // The pause stands here because C++ allows no co_await inside a catch block.
        co_await client_->sleep(std::chrono::seconds(2 * retry));
    }
}

QCoro::Task<QJsonObject> ShopifyCatalogueApi::withAllVariants(QJsonObject product, qint64& budgetWaitMs)
{
    QJsonObject variants = product.value(QLatin1String("variants")).toObject();
    const QString listing = QStringLiteral("the variants of ") + product.value(QLatin1String("id")).toString();
    PageCursors pages(listing, kMaxCataloguePages);
    // The variants that came with the product count as the first page, so their pageInfo is read
    // before anything is fetched. A product of 95 variants has 5 here and then takes three
    // requests, for 40, 40 and 10.
    std::optional<QJsonValue> cursor = pages.next(variants);
    if (!cursor)
        co_return product;
    QJsonArray nodes = variants.value(QLatin1String("nodes")).toArray();
    const QString document = variantsDocument();
    while (cursor) {
        const QJsonObject variables{{QStringLiteral("id"), product.value(QLatin1String("id"))},
            {QStringLiteral("first"), kVariantsPerFollowUpPage}, {QStringLiteral("after"), *cursor}};
        const QJsonObject data = co_await cataloguePage(document, variables, budgetWaitMs);
        // A product removed since its page came has no more variants to give.
        const QJsonValue found = data.value(QLatin1String("product"));
        if (!found.isObject())
            break;
        const QJsonObject page = found.toObject().value(QLatin1String("variants")).toObject();
        for (const QJsonValue& node : page.value(QLatin1String("nodes")).toArray())
            nodes.append(node);
        cursor = pages.next(page);
    }
    // Qt's JSON objects are values: variants is a copy, so it has to be put back into product for
    // the merged nodes to show.
    variants.insert(QStringLiteral("nodes"), nodes);
    product.insert(QStringLiteral("variants"), variants);
    co_return product;
}

QCoro::Task<Catalogue> ShopifyCatalogueApi::getProducts(std::function<void(const Catalogue&)> progress)
{
    const QString document = productsDocument();
    Catalogue products;
    PageCursors pages(QStringLiteral("the products"), kMaxCataloguePages);
    // A JSON null inside the optional, unlike an empty optional, lets the loop start; sent as the
    // after variable, it asks for the first page.
    std::optional<QJsonValue> cursor = QJsonValue(QJsonValue::Null);
    qint64 budgetWaitMs = 0;
    while (cursor) {
        const QJsonObject variables{{QStringLiteral("first"), kProductsPerPage}, {QStringLiteral("after"), *cursor},
            {QStringLiteral("query"), QStringLiteral("(status:active OR status:draft)")}};
        const QJsonObject data = co_await cataloguePage(document, variables, budgetWaitMs);
        const QJsonObject connection = data.value(QLatin1String("products")).toObject();
        const QJsonArray nodes = connection.value(QLatin1String("nodes")).toArray();
        for (const QJsonValue& node : nodes) {
            // Products are completed one after another, which keeps the store's order and lets the
            // wait from each reply apply to the next request.
            const QJsonObject product = co_await withAllVariants(node.toObject(), budgetWaitMs);
            products.append(makeProductRecord(ShopifyProduct::fromJson(product)));
        }
        // Runs before the cursor check, so a listing that fails there has already shown this page.
        if (progress)
            progress(products);
        cursor = pages.next(connection);
    }
    co_return products;
}

namespace {
const char* const kGetVariantPrices =
    "query GetVariantPrices($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id price compareAtPrice updatedAt } } }";
const char* const kGetVariantCosts = "query GetVariantCosts($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id"
                                     " inventoryItem { unitCost { amount } } } } }";
} // namespace

// Splits the ids into batches: 65 of them go out as 30, 30 and 5, and an empty list sends nothing.
// An id given twice ends as one entry, as the map is keyed by the id in the reply.
QCoro::Task<QMap<QString, VariantPrices>> ShopifyCatalogueApi::getVariantPrices(QStringList variantIds)
{
    QMap<QString, VariantPrices> prices;
    for (qsizetype from = 0; from < variantIds.size(); from += kVariantPricesPerRequest) {
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetVariantPrices),
            jsonObject("ids", QJsonArray::fromStringList(variantIds.mid(from, kVariantPricesPerRequest))));
        for (const QJsonValue& node : data.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject variant = node.toObject();
            const QString id = variant.value(QLatin1String("id")).toString();
            // The store answers an id it no longer has with a null node, which turns into an empty
            // object without an id; skipping it leaves that variant out of the map.
            if (id.isEmpty())
                continue;
            VariantPrices held;
            held.price = variant.value(QLatin1String("price")).toString();
            const QJsonValue compareAt = variant.value(QLatin1String("compareAtPrice"));
            // A variant without a compare-at price has null here, and the field then keeps its
            // default.
            if (compareAt.isString())
                held.compareAtPrice = compareAt.toString();
            held.updatedAt = variant.value(QLatin1String("updatedAt")).toString();
            prices.insert(id, held);
        }
    }
    co_return prices;
}

QCoro::Task<QMap<QString, std::optional<double>>> ShopifyCatalogueApi::getVariantCosts(QStringList variantIds)
{
    QMap<QString, std::optional<double>> costs;
    for (qsizetype from = 0; from < variantIds.size(); from += kVariantPricesPerRequest) {
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetVariantCosts),
            jsonObject("ids", QJsonArray::fromStringList(variantIds.mid(from, kVariantPricesPerRequest))));
        for (const QJsonValue& node : data.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject variant = node.toObject();
            const QString id = variant.value(QLatin1String("id")).toString();
            if (id.isEmpty())
                continue;
            const QJsonObject unitCost = variant.value(QLatin1String("inventoryItem")).toObject().value(QLatin1String("unitCost")).toObject();
            bool read = false;
            // The amount is read as text, such as 12.50. Without a unit cost the chain of toObject
            // calls ends in an empty text, read becomes false and the variant gets an entry
            // without a value, which differs from having no entry at all.
            const double cost = unitCost.value(QLatin1String("amount")).toString().toDouble(&read);
            costs.insert(id, read ? std::optional(cost) : std::nullopt);
        }
    }
    co_return costs;
}

} // namespace ravelin
