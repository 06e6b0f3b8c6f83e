// The units of chosen variants sold from one location since a moment: every order
// created after it, page after page, read with only the fields that decide it.
#include "services/orders/shopify_orders_api.h"

#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/json_builders.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// An order of the page asks for 1 point, its first 10 lines 2 + 10 × 2 and its first
// fulfilment order 2 + 1 × (1 + 2 + 2 + 10 × 2): 50 in all, so 19 fit a page. Lists
// longer than these caps, rare in a shop's orders, are read to their end by the
// follow-up queries below.
constexpr int kSalesOrdersPerPage = ShopifyOrdersApi::ordersFitting(50);
// A follow-up asks for one list alone, so it can take 250 nodes, the most Shopify gives in one
// page of a connection, where the orders query has to share its points between nested lists.
constexpr int kFollowUpPage = 250;

// Each nested list carries its own pageInfo, because a list cut at its cap looks just like a
// complete one otherwise and its remaining units would go uncounted. The field names are the keys
// the readers below look up, so a change here needs the same change there.
const char* const kSalesPage =
    "query GetVariantSales($first: Int!, $after: String, $query: String) {"
    " orders(first: $first, after: $after, query: $query, sortKey: CREATED_AT) {"
    " pageInfo { hasNextPage endCursor } nodes { id createdAt"
    " lineItems(first: 10) { pageInfo { hasNextPage endCursor } nodes { quantity variant { id } } }"
    " fulfillmentOrders(first: 1) { pageInfo { hasNextPage endCursor } nodes { id assignedLocation { location { id } }"
    " lineItems(first: 10) { pageInfo { hasNextPage endCursor } nodes { variant { id } } } } } } } }";
// 1 + 2 + 250 × 2 points.
const char* const kOrderLines = "query OrderSaleLines($id: ID!, $first: Int!, $after: String) {"
                                " order(id: $id) { lineItems(first: $first, after: $after) {"
                                " pageInfo { hasNextPage endCursor } nodes { quantity variant { id } } } } }";
// 1 + 2 + 250 × 3 points.
const char* const kOrderFulfillmentOrders =
    "query OrderSaleFulfillmentOrders($id: ID!, $first: Int!, $after: String) {"
    " order(id: $id) { fulfillmentOrders(first: $first, after: $after) {"
    " pageInfo { hasNextPage endCursor } nodes { id assignedLocation { location { id } } } } } }";
// 1 + 2 + 250 × 2 points.
const char* const kFulfillmentOrderLines =
    "query FulfillmentOrderSaleLines($id: ID!, $first: Int!, $after: String) {"
    " fulfillmentOrder(id: $id) { lineItems(first: $first, after: $after) {"
    " pageInfo { hasNextPage endCursor } nodes { variant { id } } } } }";

// "2026-03-01T09:30:00Z": UTC without fractional seconds, as order searches take it.
QString searchMoment(const QDateTime& moment) { return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")); }

// Being noreturn, it lets the readers go on after a failed check without a return value. The
// exception ends the whole query: a count with a part missing would pass for a lower sales figure.
[[noreturn]] void unreadable(const QString& what)
{
    throw ShopifyException(QStringLiteral("The online store's answer holds %1 that cannot be read").arg(what));
}

// A field that is null or absent is not an object and is refused too. The text in what completes
// the sentence of unreadable, so it is worded as a thing the answer holds.
QJsonObject objectAt(const QJsonObject& parent, const char* key, const QString& what)
{
    const QJsonValue value = parent.value(QLatin1String(key));
    if (!value.isObject())
        unreadable(what);
    return value.toObject();
}

// An empty array is a valid answer and gives nothing to loop over; a missing one is refused, since
// it would otherwise read as no sales.
QJsonArray nodesOf(const QJsonObject& connection, const QString& what)
{
    const QJsonValue nodes = connection.value(QLatin1String("nodes"));
    if (!nodes.isArray())
        unreadable(what);
    return nodes.toArray();
}

// QJsonValue::toObject gives an empty object for null, so a line whose variant is null ends as an
// empty id instead of an error.
QString variantIdOf(const QJsonObject& node)
{
    return node.value(QLatin1String("variant")).toObject().value(QLatin1String("id")).toString();
}

// One order as far as its sales go: its lines, and the variants each of its
// fulfilment orders ships from where.
struct OrderSales {
    QString id;
    // Compared with the asked moment once more at the end, and the time given to each sale of the
    // order.
    QDateTime createdAt;
    QList<QPair<QString, qint64>> lines; // variant id (empty for a custom line), quantity
    struct Shipment {
        QString id;
        // Empty when the answer names no location; such a shipment then matches no real location
        // id.
        QString locationId;
        // A set is enough: the shipments decide whether a variant leaves from the location, while
        // the units come from the order's lines.
        QSet<QString> variants;
    };
    // Empty has a meaning of its own: with no fulfilment orders, the location is not tested at
    // all.
    QList<Shipment> shipments;
};

// Appends to what the order already holds, so the same reader serves the first ten lines and each
// later page of them.
void readLines(const QJsonObject& connection, OrderSales& order)
{
    for (const QJsonValue& node : nodesOf(connection, QStringLiteral("an order's lines"))) {
        const QJsonObject line = node.toObject();
        const QJsonValue quantity = line.value(QLatin1String("quantity"));
        // A JSON number of any kind is a double to Qt. Without this check toInteger would turn a
        // missing quantity into 0 and the sale would vanish unnoticed.
        if (!quantity.isDouble())
            unreadable(QStringLiteral("an order line without a quantity"));
        order.lines.append({variantIdOf(line), quantity.toInteger()});
    }
}

// Adds to the set, so pages of one fulfilment order can be read one after another and a variant on
// two of its lines counts once.
void readShipmentLines(const QJsonObject& connection, OrderSales::Shipment& shipment)
{
    for (const QJsonValue& node : nodesOf(connection, QStringLiteral("a fulfilment order's lines"))) {
        const QString variant = variantIdOf(node.toObject());
        if (!variant.isEmpty())
            shipment.variants.insert(variant);
    }
}

// Leaves the variants empty: the orders page brings the lines along, while the follow-up query for
// fulfilment orders does not ask for them and has them queued for reading.
OrderSales::Shipment readShipment(const QJsonObject& node)
{
    OrderSales::Shipment shipment;
    shipment.id = node.value(QLatin1String("id")).toString();
    shipment.locationId = node.value(QLatin1String("assignedLocation"))
                              .toObject()
                              .value(QLatin1String("location"))
                              .toObject()
                              .value(QLatin1String("id"))
                              .toString();
    return shipment;
}

// Whether a connection of the answer announces more, and after which cursor.
std::optional<QJsonValue> moreAfter(const QJsonObject& connection)
{
    // A missing pageInfo or hasNextPage reads as false, that is, as the end of the list.
    const QJsonObject page = connection.value(QLatin1String("pageInfo")).toObject();
    if (!page.value(QLatin1String("hasNextPage")).toBool())
        return std::nullopt;
    return page.value(QLatin1String("endCursor"));
}

} // namespace

// Works in three stages: collect the orders, complete their cut lists, then add up. The sums have
// to wait for the second stage, because a late fulfilment order can still bring a variant to the
// location. The arguments are taken by value since the coroutine is suspended at each request and
// references to a caller's temporaries could dangle by then.
QCoro::Task<QList<VariantSale>> ShopifyOrdersApi::getVariantSalesSince(
    QStringList variantIds, QString locationId, QDateTime since)
{
    QList<VariantSale> sales;
    if (variantIds.isEmpty())
        co_return sales;
    // The set also absorbs an id asked for twice, so its sales are not listed twice.
    const QSet<QString> asked(variantIds.begin(), variantIds.end());
    // The search has whole seconds: a moment of 09:30:00.700 is sent as 09:30:00, which can let in
    // an order from 09:30:00.400. The comparison before the sums drops it.
    const QString search = QStringLiteral("created_at:>") + searchMoment(since);

    // Lists the page cut short, read to their end once the page is taken apart.
    struct Unfinished {
        // An index into orders, not a pointer, because the list is still growing and may move its
        // elements.
        qsizetype order;
        enum Kind { Lines, Shipments, ShipmentLines } kind;
        QString id; // the order's, or the fulfilment order's
        // The index within that order's shipments, used by ShipmentLines jobs; -1 for the other
        // kinds.
        qsizetype shipment = -1;
        // The cursor to go on from, or null to read from the first node.
        QJsonValue after;
    };
    QList<OrderSales> orders;
    QList<Unfinished> unfinished;
    PageCursors pages(QStringLiteral("the orders"), std::numeric_limits<int>::max());
    // A null cursor asks for the first page.
    QJsonValue cursor = QJsonValue::Null;
    for (;;) {
        QJsonObject variables{{QStringLiteral("first"), kSalesOrdersPerPage}, {QStringLiteral("after"), cursor},
            {QStringLiteral("query"), search}};
        const QJsonObject data =
            co_await client_->graphqlWithThrottleRetry(QLatin1String(kSalesPage), std::move(variables));
        const QJsonObject page = objectAt(data, "orders", QStringLiteral("no orders list"));
        for (const QJsonValue& value : nodesOf(page, QStringLiteral("an orders list"))) {
            const QJsonObject node = value.toObject();
            OrderSales order;
            order.id = node.value(QLatin1String("id")).toString();
            order.createdAt = QDateTime::fromString(node.value(QLatin1String("createdAt")).toString(), Qt::ISODate);
            // Without a valid time the order could not be placed before or after the asked moment,
            // and without an id its cut lists could not be asked for.
            if (order.id.isEmpty() || !order.createdAt.isValid())
                unreadable(QStringLiteral("an order without an id or a creation time"));
            const QJsonObject lines = objectAt(node, "lineItems", QStringLiteral("an order without lines"));
            readLines(lines, order);
            // The order is appended at the end of this round, so orders.size() is already the
            // index it will get: 0 for the first order, 18 for the nineteenth.
            if (const std::optional<QJsonValue> after = moreAfter(lines))
                unfinished.append({orders.size(), Unfinished::Lines, order.id, -1, *after});
            const QJsonObject shipments =
                objectAt(node, "fulfillmentOrders", QStringLiteral("an order without fulfilment orders"));
            for (const QJsonValue& shipmentNode : nodesOf(shipments, QStringLiteral("an order's fulfilment orders"))) {
                OrderSales::Shipment shipment = readShipment(shipmentNode.toObject());
                const QJsonObject shipmentLines = shipmentNode.toObject().value(QLatin1String("lineItems")).toObject();
                readShipmentLines(shipmentLines, shipment);
                // This job is asked by the fulfilment order's own id. As with the order, the size
                // before the append is the shipment's index.
                if (const std::optional<QJsonValue> after = moreAfter(shipmentLines))
                    unfinished.append({orders.size(), Unfinished::ShipmentLines, shipment.id, order.shipments.size(), *after});
                order.shipments.append(std::move(shipment));
            }
            if (const std::optional<QJsonValue> after = moreAfter(shipments))
                unfinished.append({orders.size(), Unfinished::Shipments, order.id, -1, *after});
            // Has to stay after the jobs queued above, whose index is the size before this append.
            orders.append(std::move(order));
        }
        const std::optional<QJsonValue> next = pages.next(page);
        if (!next)
            break;
        cursor = *next;
    }

    // Each unfinished list is read on to its end; the fulfilment orders found late
    // have their lines read from the start.
    for (qsizetype u = 0; u < unfinished.size(); ++u) {
        // A copy, since the loop below may append to unfinished and move its elements. The outer
        // loop runs by index against the current size for the same reason, so jobs added on the
        // way get their turn.
        const Unfinished job = unfinished[u];
        // This reference holds across the requests because orders no longer grows at this stage.
        OrderSales& order = orders[job.order];
        QJsonValue after = job.after;
        for (;;) {
            const bool ofShipment = job.kind == Unfinished::ShipmentLines;
            const char* document = job.kind == Unfinished::Lines ? kOrderLines
                : job.kind == Unfinished::Shipments             ? kOrderFulfillmentOrders
                                                                : kFulfillmentOrderLines;
            QJsonObject variables{{QStringLiteral("id"), job.id}, {QStringLiteral("first"), kFollowUpPage},
                {QStringLiteral("after"), after}};
            const QJsonObject data =
                co_await client_->graphqlWithThrottleRetry(QLatin1String(document), std::move(variables));
            const QJsonObject owner = objectAt(data, ofShipment ? "fulfillmentOrder" : "order",
                ofShipment ? QStringLiteral("no fulfilment order") : QStringLiteral("no order"));
            const QJsonObject list = objectAt(owner,
                job.kind == Unfinished::Shipments ? "fulfillmentOrders" : "lineItems", QStringLiteral("no list"));
            if (job.kind == Unfinished::Lines) {
                readLines(list, order);
            } else if (job.kind == Unfinished::ShipmentLines) {
                readShipmentLines(list, order.shipments[job.shipment]);
            } else {
                for (const QJsonValue& node : nodesOf(list, QStringLiteral("an order's fulfilment orders"))) {
                    OrderSales::Shipment shipment = readShipment(node.toObject());
                    // Queued from a null cursor because none of its lines have been read. If the
                    // page held one fulfilment order, the first late one gets index 1.
                    unfinished.append({job.order, Unfinished::ShipmentLines, shipment.id, order.shipments.size(),
                        QJsonValue::Null});
                    order.shipments.append(std::move(shipment));
                }
            }
            const std::optional<QJsonValue> next = moreAfter(list);
            if (!next)
                break;
            // A cursor equal to the one just sent would fetch the same page for ever and add its
            // quantities again each time; a cursor that is not text cannot be followed.
            if (*next == after || !next->isString())
                throw ShopifyException(QStringLiteral("The online store's answer repeats a page of order %1").arg(job.id));
            after = *next;
        }
    }

    for (const OrderSales& order : orders) {
        // The precise test, with the moment itself excluded.
        if (order.createdAt <= since)
            continue;
        // No value means the order has no fulfilment orders and its lines count without regard to
        // place. An empty set means that it has some, but none with variants from this location,
        // and then no line counts.
        std::optional<QSet<QString>> leaving;
        if (!order.shipments.isEmpty()) {
            leaving.emplace();
            for (const OrderSales::Shipment& shipment : order.shipments) {
                if (shipment.locationId == locationId)
                    leaving->unite(shipment.variants);
            }
        }
        QList<VariantSale> ofOrder;
        for (const auto& [variant, quantity] : order.lines) {
            if (variant.isEmpty() || !asked.contains(variant) || (leaving && !leaving->contains(variant)))
                continue;
            // Two lines of one order with the same variant, of 2 and 3 units, become one sale of
            // 5. Sales in different orders stay apart, each with its own time.
            const auto same = std::find_if(
                ofOrder.begin(), ofOrder.end(), [&](const VariantSale& sale) { return sale.variantId == variant; });
            if (same != ofOrder.end())
                same->quantity += quantity;
            else
                ofOrder.append({variant, quantity, order.createdAt.toUTC()});
        }
        sales.append(ofOrder);
    }
    // Being stable, it keeps orders of the same second in the order they were read, and the
    // variants of one order in the order of its lines.
    std::stable_sort(sales.begin(), sales.end(), [](const VariantSale& a, const VariantSale& b) { return a.soldAt < b.soldAt; });
    co_return sales;
}

} // namespace ravelin
