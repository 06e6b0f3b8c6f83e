// The orders of the online store: the paged order queries, the small order actions
// of the orders screen and the order-status link.
//
// None of the tag, hold, pickup or move mutations documents an idempotency key in
// this API version (the store refuses the directive on them), so they carry none.
#include "services/orders/shopify_orders_api.h"

#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_fulfilment.h"
#include "utils/json_builders.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// The connection arguments and page fields every order query shares.
QString ordersDocument(const char* name, const char* nodeFields)
{
    // Both placeholders are filled in one call, so a percent sign inside the name or fields would
    // not be taken for a placeholder. The sort is by creation time, reversed: callers that stop at
    // a limit depend on it to keep the newest orders.
    return QStringLiteral("query %1($first: Int!, $after: String, $query: String) {"
                          " orders(first: $first, after: $after, query: $query, sortKey: CREATED_AT, reverse: true) {"
                          " pageInfo { hasNextPage endCursor } nodes { %2 } } }")
        .arg(QLatin1String(name), QLatin1String(nodeFields));
}

// The store refuses a query whose requested cost is above 1,000 points: a page costs 2
// and each order 1 with its objects, a list inside it at its cap. A full order (50
// lines, 20 transactions, 5 shipping lines, 3 fulfilment orders) asks for 416 points,
// so a page holds 2; one of GetTodaysSales 7, so 142; one of GetOrderLines
// 1 + 2 + 50 × 2 = 103, so 9.
constexpr int kFullOrdersPerPage = ShopifyOrdersApi::ordersFitting(416);
// Integer division rounds down: 998 / 103 gives 9. Nine orders with the page's 2 points ask for
// 929, while ten would ask for 1,032 and be refused.
constexpr int kOrderLinesPerPage = ShopifyOrdersApi::ordersFitting(103);
constexpr int kTodaysSalesPerPage = ShopifyOrdersApi::ordersFitting(7);

// Shared by getOrders and getOrder, so both give the parser the same shape of order. The caps on
// the inner lists are what the 416 points are counted from: raising one means counting again and
// changing kFullOrdersPerPage.
const char* const kFullOrderFields =
    "id name email createdAt note closed tags displayFinancialStatus displayFulfillmentStatus"
    " totalPriceSet { shopMoney { amount currencyCode } }"
    " subtotalPriceSet { shopMoney { amount } } totalDiscountsSet { shopMoney { amount } }"
    " totalTaxSet { shopMoney { amount } } totalRefundedSet { shopMoney { amount } }"
    " paymentGatewayNames"
    " transactions(first: 20) { gateway kind status amountSet { shopMoney { amount } } }"
    " lineItems(first: 50) { nodes { title quantity variantTitle isGiftCard variant { id sku price }"
    " product { productType } discountAllocations { allocatedAmountSet { shopMoney { amount } } } } }"
    " channelInformation { channelDefinition { handle } app { title } }"
    " shippingAddress { name address1 address2 city province country zip phone }"
    " billingAddress { name address1 address2 city province country zip }"
    " shippingLines(first: 5) { nodes { title originalPriceSet { shopMoney { amount currencyCode } } } }"
    " fulfillments { location { name } }"
    " fulfillmentOrders(first: 3) { nodes { id status assignedLocation { name location { id } }"
    " deliveryMethod { methodType } fulfillmentHolds { reasonNotes } } }";

// What the orders list reads of an order: what its tiles' headers show and its filters
// and counts use, without the addresses, postage, note, transactions or line prices
// of an opened tile. 1 + the total 2, shipping name 1, fulfilments' location 2, 3
// fulfilment orders at 4 with their connection 2, and the first 5 lines at 2 with
// their page information 3: 33 points (kListOrderCost), so 30 a page. A longer order's
// other lines follow in pages of their own.
constexpr int kListOrdersPerPage = ShopifyOrdersApi::ordersFitting(ShopifyOrdersApi::kListOrderCost);
// Used only for the lines after an order's first five. At 2 points a line, a page of 100 asks for
// a little over 200 points, well under the maximum.
constexpr int kListLinesPerPage = 100;
// One list of line fields serves both the order page and the follow-up pages, so lines from either
// source are filled in alike. It is a macro because adjacent string literals are joined at compile
// time, which a constant could not take part in.
#define RAVELIN_LIST_LINE_FIELDS "title quantity variantTitle product { productType }"
const char* const kListOrderFields =
    "id name email createdAt closed tags displayFinancialStatus displayFulfillmentStatus"
    " totalPriceSet { shopMoney { amount currencyCode } } shippingAddress { name }"
    " fulfillments { location { name } }"
    " fulfillmentOrders(first: 3) { nodes { id status assignedLocation { name }"
    " deliveryMethod { methodType } fulfillmentHolds { reasonNotes } } }"
    " lineItems(first: 5) { pageInfo { hasNextPage endCursor } nodes { " RAVELIN_LIST_LINE_FIELDS " } }";
// The variable names id, first and after are the ones orderLinesAfter sends, and it looks for the
// lines under order.lineItems. A change to either name or nesting has to be made in both places.
const char* const kListOrderLines =
    "query ListOrderLines($id: ID!, $first: Int!, $after: String) { order(id: $id) {"
    " lineItems(first: $first, after: $after) { pageInfo { hasNextPage endCursor } nodes { " RAVELIN_LIST_LINE_FIELDS
    " } } } }";
#undef RAVELIN_LIST_LINE_FIELDS

// What the sales monitor reads of an order: 1 + 30 lines at 2 + 3 fulfilment orders at
// 4 with 10 lines at 3, with the connections and the small objects, under 190 points.
constexpr int kOrdersSincePerPage = ShopifyOrdersApi::ordersFitting(190);
// The lines carry no page information and getOrdersSince does not follow them, so lines after the
// thirtieth are not read. At 998 / 190 = 5 orders a page, the default limit of 50 takes up to ten
// requests.
const char* const kOrdersSinceFields =
    "id name createdAt displayFinancialStatus displayFulfillmentStatus"
    " totalPriceSet { shopMoney { amount currencyCode } }"
    " lineItems(first: 30) { nodes { title quantity variantTitle variant { id } } }"
    " channelInformation { channelDefinition { handle } app { title } }"
    " shippingAddress { name } fulfillments { location { name } }"
    " fulfillmentOrders(first: 3) { nodes { id status assignedLocation { name location { id } }"
    " deliveryMethod { methodType } lineItems(first: 10) { nodes { lineItem { variant { id } } } } } }";

// Lines after the fiftieth are not read: no page information is asked for, so a tally over a
// longer order misses its remaining units.
const char* const kOrderLineFields =
    "id name createdAt lineItems(first: 50) { nodes { title quantity sku variant { id sku } } }";

// What the sales report reads of an order: 1 + its refund 2, channel 3, shipping
// address 1 and first fulfilment order's delivery method 4, with 9 lines at 2 + 9 × 8
// (the line, its variant, product, sold price and discount allocations) and their page
// information: 86 points, so 11 a page (ten lines would cost 94, and 10 a page). A longer
// order's other lines are read 100 at a time (3 + 100 × 8 points).
constexpr int kReportOrdersPerPage = ShopifyOrdersApi::ordersFitting(86);
// The follow-up cost is 3 + 100 × 8 = 803 points. At 8 points a line, 125 lines would already ask
// for 1,003 and be refused.
constexpr int kReportLinesPerPage = 100;
// Kept in one place for the same reason as the list's line fields: a report must find the same
// prices, variant and discounts on an order's tenth line as on its first.
#define RAVELIN_REPORT_LINE_FIELDS                                                                                     \
    "title quantity sku variantTitle isGiftCard originalUnitPriceSet { shopMoney { amount } }"                         \
    " variant { id sku price } product { productType }"                                                                \
    " discountAllocations { allocatedAmountSet { shopMoney { amount } } }"
// The pageInfo inside lineItems must stay: paginateWithLines reads it to learn that an order has
// more than nine lines, and without it a longer order would be cut short with no error.
const char* const kReportOrderFields =
    "id name createdAt displayFulfillmentStatus tags totalRefundedSet { shopMoney { amount } }"
    " channelInformation { channelDefinition { handle } app { title } } shippingAddress { address1 }"
    " fulfillmentOrders(first: 1) { nodes { deliveryMethod { methodType } } }"
    " lineItems(first: 9) { pageInfo { hasNextPage endCursor } nodes { " RAVELIN_REPORT_LINE_FIELDS " } }";
const char* const kReportOrderLines =
    "query ReportOrderLines($id: ID!, $first: Int!, $after: String) { order(id: $id) {"
    " lineItems(first: $first, after: $after) { pageInfo { hasNextPage endCursor } nodes { " RAVELIN_REPORT_LINE_FIELDS
    " } } } }";
#undef RAVELIN_REPORT_LINE_FIELDS

const char* const kCountOrders = "query CountOrders($query: String) { ordersCount(query: $query) { count precision } }";

const char* const kTodaysSalesFields =
    "id name createdAt displayFinancialStatus displayFulfillmentStatus"
    " totalPriceSet { shopMoney { amount currencyCode } }"
    " channelInformation { channelDefinition { handle } app { title } }"
    " shippingAddress { address1 city }";

const char* const kAddTag = "mutation AddTag($id: ID!, $tags: [String!]!) {"
                            " tagsAdd(id: $id, tags: $tags) { node { id } userErrors { message } } }";
const char* const kRemoveTag = "mutation RemoveTag($id: ID!, $tags: [String!]!) {"
                               " tagsRemove(id: $id, tags: $tags) { node { id } userErrors { message } } }";
// The store's argument is `fulfillmentHold`; it knows no `input` here.
const char* const kHold =
    "mutation HoldFulfillmentOrder($id: ID!, $fulfillmentHold: FulfillmentOrderHoldInput!) {"
    " fulfillmentOrderHold(id: $id, fulfillmentHold: $fulfillmentHold) {"
    " fulfillmentOrder { id status } userErrors { field message } } }";
const char* const kReleaseHold = "mutation ReleaseFulfillmentOrderHold($id: ID!) {"
                                 " fulfillmentOrderReleaseHold(id: $id) {"
                                 " fulfillmentOrder { id status } userErrors { field message } } }";
const char* const kReadyForPickup =
    "mutation ReadyForPickup($input: FulfillmentOrderLineItemsPreparedForPickupInput!) {"
    " fulfillmentOrderLineItemsPreparedForPickup(input: $input) { userErrors { field message } } }";
const char* const kMoveFulfillmentOrder =
    "mutation MoveFulfillmentOrder($id: ID!, $newLocationId: ID!) {"
    " fulfillmentOrderMove(id: $id, newLocationId: $newLocationId) {"
    " movedFulfillmentOrder { id status } userErrors { field message code } } }";
const char* const kOrderStatusUrl = "query OrderStatusUrl($id: ID!) { order(id: $id) { statusPageUrl } }";

// The prefix names the action, as in "Release failed: the online store's answer has no result".
// Since this never returns, the caller needs no branch after it.
[[noreturn]] void noResult(const QString& prefix)
{
    throw ShopifyException(prefix + QStringLiteral("the online store's answer has no result"));
}

} // namespace

// The page loop behind every order list here. Up to a limit of 250 the result never exceeds the
// limit if the store keeps to the page size; above it, the last page is kept whole. For example, a
// limit of 300 at 9 a page ends after 34 full pages with 306 orders.
QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::paginateOrders(QString document, int pageFits, int limit,
    std::optional<QString> query, std::function<void(ShopifyOrder&, qsizetype, const QJsonObject&)> onNode)
{
    QList<ShopifyOrder> orders;
    PageCursors pages(QStringLiteral("the orders"), std::numeric_limits<int>::max());
    QJsonValue cursor = QJsonValue::Null;
    for (;;) {
        // As many as a page's cost allows; where a page holds fewer than 250, the last
        // page asks only for what the limit still wants, so a list of 250 is 250.
        const int wanted = limit > kOrdersPerPage ? limit : limit - int(orders.size());
        // With a limit of 20 and 9 orders a page, the requests ask for 9, 9 and then 2. The lower
        // bound of 1 means that a limit of zero or less still reads one order.
        const int first = std::min(std::clamp(wanted, 1, kOrdersPerPage), pageFits);
        QJsonObject variables{{QStringLiteral("first"), first}, {QStringLiteral("after"), cursor},
            {QStringLiteral("query"), query ? QJsonValue(*query) : QJsonValue(QJsonValue::Null)}};
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(document, std::move(variables));
        const QJsonValue connection = data.value(QLatin1String("orders"));
        const QJsonObject page = connection.toObject();
        if (!connection.isObject() || !page.value(QLatin1String("nodes")).isArray()
            || !page.value(QLatin1String("pageInfo")).isObject())
            throw ShopifyException(QStringLiteral("The online store's answer has no orders list"));
        for (const QJsonValue& node : page.value(QLatin1String("nodes")).toArray()) {
            if (!node.isObject())
                throw ShopifyException(QStringLiteral("The online store's answer holds an order that is not an object"));
            orders.append(ShopifyOrder::fromJson(node.toObject()));
            // Called straight after the append, while the reference to the new order is valid. A
            // later append may move the list's storage, so a callback that needs the order
            // afterwards must keep the position and not the reference.
            if (onNode)
                onNode(orders.last(), orders.size() - 1, node.toObject());
        }
        // Checked before the next cursor is asked for, so a list that has reached its limit ends
        // even when the store announces more pages.
        if (orders.size() >= limit)
            break;
        const std::optional<QJsonValue> next = pages.next(page);
        if (!next)
            break;
        cursor = *next;
    }
    co_return orders;
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getOrders(int limit, std::optional<QString> query)
{
    // The task of paginateOrders is returned directly, without a coroutine of its own. The
    // document and query are passed by value, so they stay alive while the pages are read.
    return paginateOrders(ordersDocument("GetOrders", kFullOrderFields), kFullOrdersPerPage, limit, std::move(query));
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getOrderLines(
    int limit, std::optional<QString> query, std::shared_ptr<OrderLineKeys> keys)
{
    // Stays empty when no keys are given, and paginateOrders then skips the call. The lambda holds
    // its own share of the keys, so they live as long as the paging does, even if the caller lets
    // go of them.
    std::function<void(ShopifyOrder&, qsizetype, const QJsonObject&)> giveKeys;
    if (keys) {
        giveKeys = [keys](ShopifyOrder& order, qsizetype, const QJsonObject&) { keys->give(order); };
    }
    return paginateOrders(ordersDocument("GetOrderLines", kOrderLineFields), kOrderLinesPerPage, limit, std::move(query),
        std::move(giveKeys));
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getOrdersSince(QDateTime since, int limit)
{
    // The time is converted to UTC first because the Z in the format is plain text: a local
    // 14:30:15 at two hours ahead has to be written as 12:30:15Z. Fractions of a second are
    // dropped.
    const QString query = QStringLiteral("created_at:>") + since.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    return paginateOrders(ordersDocument("GetOrdersSince", kOrdersSinceFields), kOrdersSincePerPage, limit, query);
}

QCoro::Task<int> ShopifyOrdersApi::countOrders(QString query)
{
    const QJsonObject data =
        co_await client_->graphqlWithThrottleRetry(QLatin1String(kCountOrders), jsonObject("query", query));
    // A missing or null ordersCount turns into an empty object, so the one type check below
    // catches every malformed answer. Without it, a broken answer would read as zero orders.
    const QJsonValue count = data.value(QLatin1String("ordersCount")).toObject().value(QLatin1String("count"));
    if (!count.isDouble())
        throw ShopifyException(QStringLiteral("The online store's answer has no count of orders"));
    co_return count.toInt();
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getTodaysSalesOrders(QDate today)
{
    // Only the date is sent, with no time or offset, so where the day begins is left to the store.
    // The unlimited count below keeps the pages coming until the store has no more.
    const QString search = QStringLiteral("created_at:>=") + today.toString(QStringLiteral("yyyy-MM-dd"));
    return paginateOrders(ordersDocument("GetTodaysSales", kTodaysSalesFields), kTodaysSalesPerPage,
        std::numeric_limits<int>::max(), search);
}

namespace {

// Sends an order action and checks its user errors; `required` actions also fail when
// the answer holds no result object.
QCoro::Task<> orderAction(ShopifyClient& client, QString document, QJsonObject variables, QString field,
    QString prefix, bool required)
{
    // The client is held by reference across this wait, so it must outlive the task. The callers
    // await the action at once, and the API object that owns a share of the client must stay alive
    // until then.
    const QJsonObject data = co_await client.graphql(std::move(document), std::move(variables));
    const QJsonValue payload = data.value(field);
    if (!payload.isObject()) {
        // Tags and pickup pass false, so an answer without a result object counts as success for
        // them. Holds, releases and moves pass true and fail instead.
        if (required)
            noResult(prefix);
        co_return;
    }
    ShopifyClient::checkUserErrors(payload.toObject().value(QLatin1String("userErrors")), prefix);
}

} // namespace

QCoro::Task<> ShopifyOrdersApi::addOrderTag(QString orderId, QString tag)
{
    // The mutation takes a list of tags, so the single tag is wrapped in an array of one.
    const QJsonObject variables = jsonObject("id", orderId, "tags", QJsonArray{tag});
    co_await orderAction(*client_, QLatin1String(kAddTag), variables, QStringLiteral("tagsAdd"),
        QStringLiteral("Tag add failed: "), false);
}

QCoro::Task<> ShopifyOrdersApi::removeOrderTag(QString orderId, QString tag)
{
    const QJsonObject variables = jsonObject("id", orderId, "tags", QJsonArray{tag});
    co_await orderAction(*client_, QLatin1String(kRemoveTag), variables, QStringLiteral("tagsRemove"),
        QStringLiteral("Tag remove failed: "), false);
}

QString ShopifyOrdersApi::holdReasonNotes(const std::optional<QString>& note, QDate date)
{
    const QString day = date.toString(QStringLiteral("dd/MM/yyyy"));
    // An empty note is treated like an absent one, so the reason never starts with a bare dash.
    return note && !note->isEmpty() ? *note + QStringLiteral(" \u2014 ") + day : day;
}

QCoro::Task<> ShopifyOrdersApi::holdFulfillmentOrder(QString fulfillmentOrderId, std::optional<QString> note, QDate date)
{
    // The reason code is fixed, so the note and date travel in reasonNotes alone. The full and
    // list order queries read that field back under fulfillmentHolds, which makes its format
    // something readers of held orders may depend on.
    const QJsonObject hold =
        jsonObject("reason", QStringLiteral("OTHER"), "reasonNotes", holdReasonNotes(note, date), "notifyMerchant", false);
    const QJsonObject variables = jsonObject("id", fulfillmentOrderId, "fulfillmentHold", hold);
    co_await orderAction(*client_, QLatin1String(kHold), variables, QStringLiteral("fulfillmentOrderHold"),
        QStringLiteral("Schedule failed: "), true);
}

QCoro::Task<> ShopifyOrdersApi::fulfillOrder(QStringList fulfillmentOrderIds, bool notifyCustomer)
{
    // The ids are moved on, and the client is passed by reference, so this object must live until
    // the awaited run ends.
    co_await fulfillFulfillmentOrders(*client_, std::move(fulfillmentOrderIds), notifyCustomer);
}

QCoro::Task<> ShopifyOrdersApi::releaseFulfillmentOrderHold(QString fulfillmentOrderId)
{
    co_await orderAction(*client_, QLatin1String(kReleaseHold), jsonObject("id", fulfillmentOrderId),
        QStringLiteral("fulfillmentOrderReleaseHold"), QStringLiteral("Release failed: "), true);
}

QCoro::Task<> ShopifyOrdersApi::markReadyForPickup(QStringList fulfillmentOrderIds)
{
    // An empty list succeeds without a request.
    if (fulfillmentOrderIds.isEmpty())
        co_return;
    QJsonArray byFulfillmentOrder;
    // Each entry names only the fulfilment order and no lines, which is how the whole of it is
    // marked as prepared.
    for (const QString& id : fulfillmentOrderIds)
        byFulfillmentOrder.append(QJsonObject{{QStringLiteral("fulfillmentOrderId"), id}});
    const QJsonObject input{{QStringLiteral("lineItemsByFulfillmentOrder"), byFulfillmentOrder}};
    co_await orderAction(*client_, QLatin1String(kReadyForPickup), jsonObject("input", input),
        QStringLiteral("fulfillmentOrderLineItemsPreparedForPickup"), QStringLiteral("Ready-for-pickup failed: "), false);
}

QCoro::Task<> ShopifyOrdersApi::moveFulfillmentOrder(QString fulfillmentOrderId, QString newLocationId)
{
    // The store takes an empty id for no location and fails the move; nothing is sent.
    if (newLocationId.isEmpty())
        throw ShopifyException(QStringLiteral("Move failed: no location was chosen"));
    // The new location is given as an id, and an answer without a result counts as a failed move,
    // so the caller never takes silence for success.
    co_await orderAction(*client_, QLatin1String(kMoveFulfillmentOrder),
        jsonObject("id", fulfillmentOrderId, "newLocationId", newLocationId), QStringLiteral("fulfillmentOrderMove"),
        QStringLiteral("Move failed: "), true);
}

QCoro::Task<std::optional<QString>> ShopifyOrdersApi::fetchOrderStatusUrl(QString orderId)
{
    const QJsonObject data = co_await client_->graphql(QLatin1String(kOrderStatusUrl), jsonObject("id", orderId));
    const QJsonValue url = data.value(QLatin1String("order")).toObject().value(QLatin1String("statusPageUrl"));
    // A missing order, a null link and an empty link all end here as no value. Only a failed
    // request throws.
    if (!url.isString() || url.toString().isEmpty())
        co_return std::nullopt;
    co_return url.toString();
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getSalesReportOrders(QString query)
{
    // There is no limit, so a report over a long period holds all its orders in memory before the
    // first one is returned.
    return paginateWithLines(ordersDocument("GetReportOrders", kReportOrderFields), kReportOrdersPerPage,
        std::numeric_limits<int>::max(), std::move(query), QLatin1String(kReportOrderLines), kReportLinesPerPage);
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::getListOrders(int limit, std::optional<QString> query)
{
    QList<ShopifyOrder> orders = co_await paginateWithLines(ordersDocument("GetListOrders", kListOrderFields),
        kListOrdersPerPage, limit, std::move(query), QLatin1String(kListOrderLines), kListLinesPerPage);
    // The mark is set once all lines are in. It tells an order read with the short field list from
    // a full one, whose address, note and transactions were asked for.
    for (ShopifyOrder& order : orders)
        order.listOnly = true;
    co_return orders;
}

QCoro::Task<ShopifyOrder> ShopifyOrdersApi::getOrder(QString orderId)
{
    // A single full order asks for about 416 points, so it fits in one query. It has the same
    // 50-line cap as getOrders, and listOnly is not set here.
    const QString document = QStringLiteral("query GetOrder($id: ID!) { order(id: $id) { %1 } }")
                                 .arg(QLatin1String(kFullOrderFields));
    const QJsonObject data = co_await client_->graphqlWithThrottleRetry(document, jsonObject("id", orderId));
    const QJsonValue node = data.value(QLatin1String("order"));
    if (!node.isObject())
        throw ShopifyException(QStringLiteral("The online store has no order ") + orderId);
    co_return ShopifyOrder::fromJson(node.toObject());
}

QCoro::Task<QList<ShopifyOrder>> ShopifyOrdersApi::paginateWithLines(QString document, int pageFits, int limit,
    std::optional<QString> query, QString linesDocument, int linesPerPage)
{
    // The orders whose lines go on past the first page, with the cursor after it.
    QList<QPair<qsizetype, QJsonValue>> longer;
    // Captures the local list by reference, which is sound because this coroutine's frame stays
    // alive while it awaits paginateOrders. It records positions, since references into the
    // growing order list could go stale. An order without page information is taken as complete.
    std::function<void(ShopifyOrder&, qsizetype, const QJsonObject&)> noteLonger
        = [&longer](ShopifyOrder&, qsizetype at, const QJsonObject& node) {
            const QJsonObject lines = node.value(QLatin1String("lineItems")).toObject();
            const QJsonObject page = lines.value(QLatin1String("pageInfo")).toObject();
            if (page.value(QLatin1String("hasNextPage")).toBool())
                longer.append({at, page.value(QLatin1String("endCursor"))});
        };
    QList<ShopifyOrder> orders =
        co_await paginateOrders(std::move(document), pageFits, limit, std::move(query), std::move(noteLonger));
    // Runs after all order pages are in, so the recorded positions still match. An order of 12
    // lines in the orders list arrives with 5, and one further request appends the other 7 in
    // order. A failure here fails the whole list.
    for (const auto& [at, cursor] : longer) {
        const QList<OrderLineItem> rest = co_await orderLinesAfter(orders[at].id, cursor, linesDocument, linesPerPage);
        orders[at].lineItems.append(rest);
    }
    co_return orders;
}

QCoro::Task<QList<OrderLineItem>> ShopifyOrdersApi::orderLinesAfter(
    QString orderId, QJsonValue cursor, QString document, int perPage)
{
    QList<OrderLineItem> lines;
    PageCursors pages(QStringLiteral("the lines of order ") + orderId, std::numeric_limits<int>::max());
    // Starts at the cursor that ended the order's first lines, so those are not read twice. The
    // loop makes at least one request and ends when no next cursor is given.
    std::optional<QJsonValue> next = cursor;
    while (next) {
        QJsonObject variables{{QStringLiteral("id"), orderId}, {QStringLiteral("first"), perPage},
            {QStringLiteral("after"), *next}};
        const QJsonObject data =
            co_await client_->graphqlWithThrottleRetry(document, std::move(variables));
        const QJsonObject connection =
            data.value(QLatin1String("order")).toObject().value(QLatin1String("lineItems")).toObject();
        // An order that is null in the answer, for example because it was deleted between the two
        // requests, gives an empty connection and fails here. Returning what was gathered would
        // pass off a shortened order as whole.
        if (!connection.value(QLatin1String("nodes")).isArray() || !connection.value(QLatin1String("pageInfo")).isObject())
            throw ShopifyException(QStringLiteral("The online store's answer has no lines for order ") + orderId);
        for (const QJsonValue& node : connection.value(QLatin1String("nodes")).toArray())
            lines.append(OrderLineItem::fromJson(node.toObject()));
        next = pages.next(connection);
    }
    co_return lines;
}

} // namespace ravelin
