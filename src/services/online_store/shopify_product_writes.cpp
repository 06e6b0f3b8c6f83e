/*
 * Writes product data to the store over GraphQL: prices, unit costs, metafields, new products,
 * publication and deletion, with the few reads that go with them. Callers hand over plain lists,
 * which are grouped or cut into chunks, turned into variables for the documents below and sent one
 * request after another through the shared client. No write spans requests: when one fails, the
 * earlier ones stay done and the later ones are not sent. Creating a product is the longest path,
 * as the product must exist before its price, inventory item and locations can be written.
 */
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/json_builders.h"
#include "utils/json_text_writer.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr int kMetafieldsPerRequest = ShopifyCatalogueApi::kMetafieldsPerRequest;

const char* const kBulkUpdatePrices =
    "mutation BulkUpdatePrices($productId: ID!, $variants: [ProductVariantsBulkInput!]!) {"
    " productVariantsBulkUpdate(productId: $productId, variants: $variants) { userErrors { field message } } }";
// The same mutation as kBulkUpdatePrices under another operation name; completeNewProduct sends it
// for the first price of a new product.
const char* const kVariantUpdate =
    "mutation VariantUpdate($productId: ID!, $variants: [ProductVariantsBulkInput!]!) {"
    " productVariantsBulkUpdate(productId: $productId, variants: $variants) { userErrors { field message } } }";
const char* const kUpdateItemCost =
    "mutation UpdateItemCost($id: ID!, $input: InventoryItemInput!) {"
    " inventoryItemUpdate(id: $id, input: $input) {"
    " inventoryItem { id unitCost { amount currencyCode } } userErrors { field message } } }";
const char* const kInventoryItemUpdate =
    "mutation InventoryItemUpdate($id: ID!, $input: InventoryItemInput!) {"
    " inventoryItemUpdate(id: $id, input: $input) { userErrors { field message } } }";
const char* const kMetafieldsSet =
    "mutation MetafieldsSet($metafields: [MetafieldsSetInput!]!) {"
    " metafieldsSet(metafields: $metafields) { userErrors { field message } } }";
// The fragment selects fields of products only, so an id of anything else comes back without an
// id, which getSupplierMappings skips.
const char* const kGetSupplierMappings =
    "query GetSupplierMappings($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id"
    " metafield(namespace: \"custom\", key: \"supplierMappings\") { value } } } }";
// Asks for the first variant and its inventory item because completeNewProduct needs both ids.
// kProductsTitled selects the same product fields, so a product found by title can stand in for
// one just made.
const char* const kProductCreate =
    "mutation ProductCreate($input: ProductInput!) {"
    " productCreate(input: $input) {"
    " product { id title vendor productType status"
    " variants(first: 1) { nodes { id title sku price inventoryItem { id tracked } } } }"
    " userErrors { field message } } }";
// Brings at most ten candidates; productsTitled then keeps the exact matches among them.
const char* const kProductsTitled =
    "query ProductsTitled($query: String!) {"
    " products(first: 10, query: $query) { nodes { id title vendor productType status"
    " variants(first: 1) { nodes { id title sku price inventoryItem { id tracked } } } } } }";
// Only the first 25 publications are read; no further page is requested.
const char* const kPublications = "query { publications(first: 25) { nodes { id name } } }";
const char* const kPublish =
    "mutation Publish($id: ID!, $input: [PublicationInput!]!) {"
    " publishablePublish(id: $id, input: $input) { userErrors { field message } } }";
const char* const kDeleteProduct =
    "mutation DeleteProduct($id: ID!) {"
    " productDelete(input: {id: $id}) { deletedProductId userErrors { field message } } }";

// The store documents the idempotency key for inventoryActivate only among these
// mutations (and requires it in this API version).
QString inventoryActivateDocument()
{
    // The directive belongs to the inventoryActivate field, so it has to stand after the field's
    // arguments and before its selection.
    return QStringLiteral("mutation InventoryActivate($inventoryItemId: ID!, $locationId: ID!) {"
                          " inventoryActivate(inventoryItemId: $inventoryItemId, locationId: $locationId)")
        + ShopifyClient::idempotencyDirective() + QStringLiteral(" { userErrors { field message } } }");
}

// The value is text whatever the type: a number goes as "12" and a boolean as "true", with the
// type telling the store how to read it.
QJsonObject metafield(const QString& ownerId, const char* key, const char* type, const QString& value)
{
    return jsonObject("ownerId", ownerId, "namespace", QStringLiteral("custom"), "key", QLatin1String(key), "value", value, "type", QLatin1String(type));
}

QString joinedUserErrors(const QJsonValue& userErrors)
{
    QStringList messages;
    for (const QJsonValue& error : userErrors.toArray())
        messages.append(error.toObject().value(QLatin1String("message")).toString());
    return messages.join(QStringLiteral("; "));
}

} // namespace

// Case and white space do not matter: "70 CL" becomes "70cl" and gives 1.8. A size outside the
// three listed, such as "75cl", gives none, and completeNewProduct then sends no weight.
std::optional<double> ShopifyCatalogueApi::weightKgFromUnitSize(const std::optional<QString>& unitSize)
{
    if (!unitSize)
        return std::nullopt;
    QString size = unitSize->toLower();
    size.remove(QRegularExpression(QStringLiteral("\\s")));
    if (size == QLatin1String("5cl") || size == QLatin1String("50ml"))
        return 0.15;
    if (size == QLatin1String("20cl") || size == QLatin1String("200ml"))
        return 0.8;
    if (size == QLatin1String("70cl") || size == QLatin1String("700ml"))
        return 1.8;
    return std::nullopt;
}

namespace {

// Products in the order of their first update; within one, a later update of a
// variant replaces the earlier one in its place.
QList<QPair<QString, QList<PriceUpdate>>> groupByProduct(const QList<PriceUpdate>& updates)
{
    // Updates (P1, V1), (P2, V3), (P1, V2), (P1, V1 again) become P1 with V1 as last given and V2,
    // then P2 with V3. A list rather than a map keeps the order of first appearance.
    QList<QPair<QString, QList<PriceUpdate>>> byProduct;
    for (const PriceUpdate& update : updates) {
        auto product = std::find_if(byProduct.begin(), byProduct.end(),
            [&](const auto& entry) { return entry.first == update.productId; });
        if (product == byProduct.end()) {
            byProduct.append({update.productId, {update}});
            continue;
        }
        // The later update replaces the earlier one whole. Its unset fields are not filled from
        // the earlier one: a price followed by an update with only a compare-at price sends no
        // price.
        auto variant = std::find_if(product->second.begin(), product->second.end(),
            [&](const PriceUpdate& u) { return u.variantId == update.variantId; });
        if (variant == product->second.end())
            product->second.append(update);
        else
            *variant = update;
    }
    return byProduct;
}

// The variants' inputs of one product's update.
QJsonArray variantPriceInputs(const QList<PriceUpdate>& variants)
{
    QJsonArray inputs;
    for (const PriceUpdate& update : variants) {
        // A field left out of the input stays as the store has it, so only what the update sets is
        // inserted.
        QJsonObject input{{QStringLiteral("id"), update.variantId}};
        if (update.price)
            input.insert(QStringLiteral("price"), *update.price);
        // A given compare-at price wins over clearCompareAt. An explicit null is needed to clear
        // it, since leaving the key out would keep the old value.
        if (update.compareAtPrice)
            input.insert(QStringLiteral("compareAtPrice"), *update.compareAtPrice);
        else if (update.clearCompareAt)
            input.insert(QStringLiteral("compareAtPrice"), QJsonValue::Null);
        inputs.append(input);
    }
    return inputs;
}

} // namespace

// Sends one request per product, each with all of that product's variants. A failure ends the
// loop, with the products before it already updated.
QCoro::Task<> ShopifyCatalogueApi::updateVariantPrices(QList<PriceUpdate> updates)
{
    const QList<QPair<QString, QList<PriceUpdate>>> byProduct = groupByProduct(updates);
    for (const auto& product : byProduct) {
        co_await client_->mutate(QString::fromLatin1(kBulkUpdatePrices),
            jsonObject("productId", product.first, "variants", variantPriceInputs(product.second)),
            QLatin1String("productVariantsBulkUpdate"), QLatin1String("Price update failed: "));
    }
}

// Does the work of updateVariantPrices in fewer requests, by putting up to
// kPriceProductsPerRequest products in one document. Each product has its own aliased field: the
// second is "p1: productVariantsBulkUpdate(productId: $product1, variants: $variants1)".
QCoro::Task<> ShopifyCatalogueApi::updateManyVariantPrices(QList<PriceUpdate> updates)
{
    const QList<QPair<QString, QList<PriceUpdate>>> byProduct = groupByProduct(updates);
    for (qsizetype start = 0; start < byProduct.size(); start += kPriceProductsPerRequest) {
        QStringList arguments;
        QString fields;
        QJsonObject variables;
        QStringList aliases;
        for (qsizetype i = start; i < std::min(byProduct.size(), start + kPriceProductsPerRequest); ++i) {
            // Numbered from 0 again in each request; the variable names, the field and the alias
            // must share this number, or the document refers to variables that are not sent.
            const QString n = QString::number(i - start);
            arguments.append(QStringLiteral("$product%1: ID!, $variants%1: [ProductVariantsBulkInput!]!").arg(n));
            fields += QStringLiteral(" p%1: productVariantsBulkUpdate(productId: $product%1, variants: $variants%1)"
                                     " { userErrors { field message } }")
                          .arg(n);
            variables.insert(QStringLiteral("product") + n, byProduct.at(i).first);
            variables.insert(QStringLiteral("variants") + n, variantPriceInputs(byProduct.at(i).second));
            aliases.append(QStringLiteral("p") + n);
        }
        const QString document = QStringLiteral("mutation BulkUpdateProductPrices(") + arguments.join(QStringLiteral(", "))
            + QStringLiteral(") {") + fields + QStringLiteral(" }");
        // The aliases name the fields of the answer, as each product has a result of its own with
        // its own user errors.
        co_await client_->mutateAliased(document, variables, aliases, QStringLiteral("Price update failed: "));
    }
}

// The cost is sent as text, made with 4 where prices use 2, so that a unit cost keeps finer
// fractions than a selling price.
QCoro::Task<> ShopifyCatalogueApi::updateInventoryItemCost(QString inventoryItemId, double cost)
{
    co_await client_->mutate(QString::fromLatin1(kUpdateItemCost),
        jsonObject("id", inventoryItemId, "input", jsonObject("cost", ShopifyClient::decimalText(cost, 4))),
        QLatin1String("inventoryItemUpdate"), QLatin1String("Cost update failed: "));
}

// Builds aliased documents as updateManyVariantPrices does, with fields c0, c1 and so on. Items
// are not merged: when one appears twice, both changes are sent in list order, and as GraphQL runs
// the top-level fields of a mutation one after another, the later cost stands.
QCoro::Task<> ShopifyCatalogueApi::updateInventoryItemCosts(QList<UnitCostChange> costs)
{
    for (qsizetype start = 0; start < costs.size(); start += kCostsPerRequest) {
        QStringList arguments;
        QString fields;
        QJsonObject variables;
        QStringList aliases;
        for (qsizetype i = start; i < std::min(costs.size(), start + kCostsPerRequest); ++i) {
            const QString n = QString::number(i - start);
            arguments.append(QStringLiteral("$id%1: ID!, $input%1: InventoryItemInput!").arg(n));
            fields += QStringLiteral(" c%1: inventoryItemUpdate(id: $id%1, input: $input%1) { userErrors { field message } }").arg(n);
            variables.insert(QStringLiteral("id") + n, costs.at(i).inventoryItemId);
            variables.insert(QStringLiteral("input") + n, jsonObject("cost", ShopifyClient::decimalText(costs.at(i).cost, 4)));
            aliases.append(QStringLiteral("c") + n);
        }
        const QString document =
            QStringLiteral("mutation UpdateItemCosts(") + arguments.join(QStringLiteral(", ")) + QStringLiteral(") {") + fields + QStringLiteral(" }");
        co_await client_->mutateAliased(document, variables, aliases, QStringLiteral("Cost update failed: "));
    }
}

namespace {

// Matches on the message text, in any case, so both "Throttled" and "THROTTLED" count.
bool throttledReply(const ShopifyException& e) { return e.message().toUpper().contains(QLatin1String("THROTTL")); }

// A throttled answer means the store did nothing: the same chunk is sent again.
QCoro::Task<> setMetafieldsInChunks(ShopifyClient& client, QJsonArray metafields, QString prefix)
{
    // Chunks are cut by count alone, so the metafields of one product can fall into two requests,
    // and a failure between them leaves that product partly saved.
    for (qsizetype start = 0; start < metafields.size(); start += kMetafieldsPerRequest) {
        QJsonArray chunk;
        for (qsizetype i = start; i < std::min(metafields.size(), start + kMetafieldsPerRequest); ++i)
            chunk.append(metafields.at(i));
        // At most four sends of a chunk: after the first three throttled answers it waits 1, 2 and
        // 4 seconds, and a fourth is thrown on. The count starts again for each chunk.
        for (int attempt = 0;; ++attempt) {
            // Carries the outcome out of the handler, because C++ does not allow co_await inside a
            // catch block and the wait has to be awaited.
            bool throttled = false;
            try {
                co_await client.mutate(QString::fromLatin1(kMetafieldsSet),
                    jsonObject("metafields", chunk), QLatin1String("metafieldsSet"), prefix);
            } catch (const ShopifyException& e) {
                // Any failure other than throttling is thrown at once, as sending the same chunk
                // again would not mend it.
                if (!throttledReply(e) || attempt >= 3)
                    throw;
                throttled = true;
            }
            if (!throttled)
                break;
            co_await client.sleep(std::chrono::seconds(1 << attempt));
        }
    }
}

} // namespace

// Makes three metafields for each product, and a fourth when validated is set: two products, one
// of them with it, give seven entries to send.
QCoro::Task<> ShopifyCatalogueApi::saveMaxStockLevels(QList<StockLevelUpdate> updates)
{
    QJsonArray metafields;
    for (const StockLevelUpdate& u : updates) {
        metafields.append(metafield(u.productId, "MaxStockShop", "number_integer", QString::number(u.maxStockShop)));
        metafields.append(
            metafield(u.productId, "MaxStockShopDecember", "number_integer", QString::number(u.maxStockShopDecember)));
        metafields.append(metafield(u.productId, "MinStock", "number_integer", QString::number(u.minStock)));
        // Without a value the metafield is not sent, so the store keeps whatever it holds; false
        // is a value and is written.
        if (u.validated)
            metafields.append(metafield(u.productId, "StockValidated", "boolean",
                *u.validated ? QStringLiteral("true") : QStringLiteral("false")));
    }
    co_await setMetafieldsInChunks(*client_, metafields, QLatin1String("Failed to save stock levels"));
}

// Writes MinStock alone and leaves the other stock metafields of the product untouched, but takes
// the same path with its throttle retries.
QCoro::Task<> ShopifyCatalogueApi::saveMinStockForProduct(QString productId, qint64 minStock)
{
    co_await setMetafieldsInChunks(*client_,
        jsonArray(metafield(productId, "MinStock", "number_integer", QString::number(minStock))),
        QLatin1String("Failed to save MinStock"));
}

// Each product's whole list becomes one JSON text in one metafield, so saving replaces the earlier
// list rather than adding to it. getSupplierMappings reads the same metafield back.
QCoro::Task<> ShopifyCatalogueApi::saveSupplierMappings(QList<QPair<QString, QList<SupplierMappingEntry>>> byProduct)
{
    QJsonArray metafields;
    for (const auto& product : byProduct)
        metafields.append(metafield(product.first, "supplierMappings", "json", QString::fromUtf8(SupplierMappingEntry::listJson(product.second))));
    co_await setMetafieldsInChunks(*client_, metafields, QLatin1String("Failed to save supplier-mapping backup"));
}

QCoro::Task<QHash<QString, QList<SupplierMappingEntry>>> ShopifyCatalogueApi::getSupplierMappings(QStringList productIds)
{
    QHash<QString, QList<SupplierMappingEntry>> held;
    // Asks for the ids in slices of kMappingReadsPerRequest; mid shortens the last one to what
    // remains.
    for (qsizetype from = 0; from < productIds.size(); from += kMappingReadsPerRequest) {
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetSupplierMappings),
            jsonObject("ids", QJsonArray::fromStringList(productIds.mid(from, kMappingReadsPerRequest))));
        for (const QJsonValue& node : data.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject product = node.toObject();
            const QString id = product.value(QLatin1String("id")).toString();
            // A null node, as for an id the store no longer has, reads as an empty object and is
            // skipped, so that id is missing from the result. A product without the metafield is
            // not skipped: its empty text goes through listFromJson.
            if (id.isEmpty())
                continue;
            held.insert(id, SupplierMappingEntry::listFromJson(
                product.value(QLatin1String("metafield")).toObject().value(QLatin1String("value")).toString()));
        }
    }
    co_return held;
}

namespace {

// The writes after a product is made: its price, its inventory item, its locations.
QCoro::Task<> completeNewProduct(ShopifyClient& client, const ShopifyProduct& product, std::optional<double> cost,
    const QStringList& locationIds, std::optional<double> price, const std::optional<QString>& unitSize,
    const NewProductExtras& extras);

} // namespace

// Makes the product, or takes over madeBefore, and then runs the writes that complete it. A failed
// creation is thrown as it is, since nothing was made; a failure after it becomes
// ProductMadeButIncomplete, which carries the product, so that a caller can pass it back as
// madeBefore instead of creating a second one.
QCoro::Task<ShopifyProduct> ShopifyCatalogueApi::createProduct(std::optional<double> cost, QStringList locationIds,
    std::optional<double> price, QString productType, QString status, QString title, std::optional<QString> unitSize,
    QString vendor, NewProductExtras extras, std::optional<ShopifyProduct> madeBefore)
{
    QJsonObject input{{QStringLiteral("title"), title}, {QStringLiteral("vendor"), vendor},
        {QStringLiteral("productType"), productType}, {QStringLiteral("status"), status}};
    // An empty tag list is left out just like an absent one, whereas the template suffix and the
    // description are sent whenever they are given, even when empty.
    if (extras.tags && !extras.tags->isEmpty())
        input.insert(QStringLiteral("tags"), QJsonArray::fromStringList(*extras.tags));
    if (extras.templateSuffix)
        input.insert(QStringLiteral("templateSuffix"), *extras.templateSuffix);
    if (extras.descriptionHtml)
        input.insert(QStringLiteral("descriptionHtml"), *extras.descriptionHtml);
    ShopifyProduct product;
    // Creation is skipped, so the input built above is not sent and the product keeps the title,
    // tags and description it was made with. The completing writes all run again, including those
    // that succeeded before.
    if (madeBefore) {
        product = *std::move(madeBefore);
    } else {
        const QJsonObject created = co_await client_->mutate(QString::fromLatin1(kProductCreate),
            jsonObject("input", input), QLatin1String("productCreate"),
            QLatin1String("Failed to create product"));
        product = ShopifyProduct::fromJson(created.value(QLatin1String("product")).toObject());
    }
    // Holds whatever the completing writes threw, of any type, so that it can be passed on
    // together with the product that already exists in the store.
    std::exception_ptr failure;
    try {
        co_await completeNewProduct(*client_, product, cost, locationIds, price, unitSize, extras);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw ProductMadeButIncomplete(errorMessage(failure), product, failure);
    co_return product;
}

namespace {

QCoro::Task<> completeNewProduct(ShopifyClient& client, const ShopifyProduct& product, std::optional<double> cost,
    const QStringList& locationIds, std::optional<double> price, const std::optional<QString>& unitSize,
    const NewProductExtras& extras)
{
    // A product without variants gives empty ids, and then none of the writes below is sent.
    const QString variantId = product.variants.isEmpty() ? QString() : product.variants.first().id;
    const QString itemId = product.variants.isEmpty() ? QString() : product.variants.first().inventoryItemId;

    if (!variantId.isEmpty() && price) {
        co_await client.mutate(QString::fromLatin1(kVariantUpdate),
            jsonObject("productId", product.id, "variants", jsonArray(jsonObject("id", variantId, "price", ShopifyClient::decimalText(*price, 2)))),
            QLatin1String("productVariantsBulkUpdate"), QLatin1String("Failed to update variant"));
    }
    // The inventory item is needed for everything that follows; without it the cost, the weight
    // and the locations are all passed over without an error.
    if (itemId.isEmpty())
        co_return;

    // Tracking is switched on for every new product, so this request is sent even when there is no
    // SKU, cost or weight to go with it.
    QJsonObject item{{QStringLiteral("tracked"), true}};
    if (extras.sku && !extras.sku->isEmpty())
        item.insert(QStringLiteral("sku"), *extras.sku);
    if (cost)
        item.insert(QStringLiteral("cost"), ShopifyClient::decimalText(*cost, 4));
    // The weight comes from the unit size alone: "20cl" sends 0.8 kilograms, and a size that is
    // not recognised leaves the measurement out.
    if (const std::optional<double> weight = ShopifyCatalogueApi::weightKgFromUnitSize(unitSize)) {
        item.insert(QStringLiteral("measurement"),
            jsonObject("weight", jsonObject("value", *weight, "unit", QStringLiteral("KILOGRAMS"))));
    }
    co_await client.mutate(QString::fromLatin1(kInventoryItemUpdate),
        jsonObject("id", itemId, "input", item),
        QLatin1String("inventoryItemUpdate"), QLatin1String("Failed to update inventory item"));

    // One request per location, after the item is set to be tracked. It uses graphql rather than
    // mutate so that the user errors can be judged here, where one of them is acceptable.
    for (const QString& locationId : locationIds) {
        const QJsonObject data = co_await client.graphql(inventoryActivateDocument(),
            jsonObject("inventoryItemId", itemId, "locationId", locationId));
        const QJsonValue userErrors =
            data.value(QLatin1String("inventoryActivate")).toObject().value(QLatin1String("userErrors"));
        if (userErrors.toArray().isEmpty())
            continue;
        const QString joined = joinedUserErrors(userErrors);
        // An item already active at the location is what was wanted, so a message with "already"
        // in it passes. This lets a repeated run with madeBefore get past the locations done the
        // first time; another message stops the loop and names the location.
        if (!joined.toLower().contains(QLatin1String("already")))
            throw ShopifyException(QStringLiteral("inventoryActivate at ") + locationId + QStringLiteral(": ") + joined);
    }
    co_return;
}

} // namespace

QCoro::Task<QList<ShopifyProduct>> ShopifyCatalogueApi::productsTitled(QString title)
{
    // The title goes inside a quoted search term, so its backslashes and quotes are escaped: 12"
    // Tin is searched as title:"12\" Tin". Backslashes come first, or those added for the quotes
    // would be doubled.
    QString quoted = title;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QJsonObject data = co_await client_->graphqlWithThrottleRetry(
        QString::fromLatin1(kProductsTitled), jsonObject("query", QStringLiteral("title:\"") + quoted + QStringLiteral("\"")));
    QList<ShopifyProduct> titled;
    for (const QJsonValue& node : data.value(QLatin1String("products")).toObject().value(QLatin1String("nodes")).toArray()) {
        // The search can also return products whose titles only resemble the wanted one; only an
        // exact match, case included, is kept. An empty list therefore means no exact match among
        // the ten candidates.
        if (node.toObject().value(QLatin1String("title")).toString() == title)
            titled.append(ShopifyProduct::fromJson(node.toObject()));
    }
    co_return titled;
}

QCoro::Task<QMap<QString, QString>> ShopifyCatalogueApi::getPublications()
{
    const QJsonObject data = co_await client_->graphql(QString::fromLatin1(kPublications), QJsonObject());
    // Maps name to id. Where two publications share a name, the later one in the store's order
    // replaces the earlier.
    QMap<QString, QString> byName;
    for (const QJsonValue& node :
        data.value(QLatin1String("publications")).toObject().value(QLatin1String("nodes")).toArray()) {
        const QJsonObject publication = node.toObject();
        byName.insert(publication.value(QLatin1String("name")).toString(),
            publication.value(QLatin1String("id")).toString());
    }
    // Drops entries without a name or an id, which a caller could neither choose nor publish to.
    // erase returns the next entry, so the iterator moves on in either case.
    for (auto it = byName.begin(); it != byName.end();)
        it = it.key().isEmpty() || it.value().isEmpty() ? byName.erase(it) : std::next(it);
    co_return byName;
}

QCoro::Task<> ShopifyCatalogueApi::publishProduct(QString productId, QStringList publicationIds)
{
    // With nothing to publish to, no request is made and the call succeeds.
    if (publicationIds.isEmpty())
        co_return;
    QJsonArray input;
    // All the publications go in one request, unlike the locations of a new product, which are
    // activated one by one.
    for (const QString& id : publicationIds)
        input.append(jsonObject("publicationId", id));
    co_await client_->mutate(QString::fromLatin1(kPublish),
        jsonObject("id", productId, "input", input),
        QLatin1String("publishablePublish"), QLatin1String("Failed to publish product"));
}

QCoro::Task<> ShopifyCatalogueApi::deleteProduct(QString productId)
{
    co_await client_->mutate(QString::fromLatin1(kDeleteProduct), jsonObject("id", productId),
        QLatin1String("productDelete"), QLatin1String("Failed to delete product"));
}

} // namespace ravelin
