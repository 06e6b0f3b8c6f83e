#include "services/sales/shopify_sales_api.h"

#include "models/online_store/shopify_order.h"
#include "models/sales/line_revenue.h"
#include "models/sales/sales_channel.h"
#include "platform/error.h"
#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/calendar_days.h"
#include "utils/json_builders.h"
#include "utils/pence.h"

#include <QJsonArray>

#include <limits>

namespace ravelin {

namespace {

// Page sizes within the store's single-query maximum of 1,000 points, a connection
// asking 2 + first × (1 + its node's objects): an order with its total and channel is
// 6; the channel query's first 10 lines add 2 + 10 × 7 (line, variant, price and its
// money, discount allocations with their amount and its money) and their page
// information 1, and the velocity query's 50 lines 2 + 50 × 2. The rest of a longer
// order's lines, up to its 50th, are read by one query of that order alone, so a page
// holds 12 orders instead of the 2 that 50 lines each allow.
constexpr int kSalesPerPage = 250; // 752 points
constexpr int kChannelOrdersPerPage = 12; // 951 points
constexpr int kChannelLinesFirst = 10;
constexpr int kChannelLinesRead = 50; // 283 points for the rest of them
constexpr int kHourlyOrdersPerPage = 150; // 902 points
constexpr int kVelocityOrdersPerPage = 9; // 929 points

const QString kPageInfo = QStringLiteral("pageInfo { hasNextPage endCursor }");
const QString kTotal = QStringLiteral("totalPriceSet { shopMoney { amount } }");
const QString kChannel = QStringLiteral("channelInformation { channelDefinition { handle } app { title } }");

// The orders connection of the date-range queries, oldest first.
QString rangeDocument(const char* name, const QString& nodeFields)
{
    return QStringLiteral("query %1($first: Int!, $after: String, $query: String) {"
                          " orders(first: $first, after: $after, query: $query, sortKey: CREATED_AT) { ")
               .arg(QLatin1String(name))
        + kPageInfo + QStringLiteral(" nodes { ") + nodeFields + QStringLiteral(" } } }");
}

QString salesDocument() { return rangeDocument("GetOrdersForSales", QStringLiteral("createdAt ") + kTotal); }

// What a line's cost and its revenue without VAT are worked out from, as the sales
// report reads them.
const QString kChannelLine = QStringLiteral(
    "title quantity isGiftCard variant { id } originalUnitPriceSet { shopMoney { amount } }"
    " discountAllocations { allocatedAmountSet { shopMoney { amount } } }");

QString channelDocument()
{
    return rangeDocument("GetOrdersByChannel",
        QStringLiteral("id createdAt ") + kTotal + u' ' + kChannel
            + QStringLiteral(" tags lineItems(first: %1) { ").arg(kChannelLinesFirst) + kPageInfo
            + QStringLiteral(" nodes { ") + kChannelLine + QStringLiteral(" } }"));
}

// The lines of one order after the cursor.
QString channelLinesDocument()
{
    return QStringLiteral("query GetOrderLinesByChannel($id: ID!, $first: Int!, $after: String) {"
                          " order(id: $id) { lineItems(first: $first, after: $after) { nodes { ")
        + kChannelLine + QStringLiteral(" } } } }");
}

QString hourlyDocument()
{
    return rangeDocument("GetSalesForHourly", QStringLiteral("createdAt ") + kTotal + u' ' + kChannel + QStringLiteral(" tags"));
}

QString velocityDocument()
{
    return QStringLiteral("query GetVariantVelocity($first: Int!, $after: String, $query: String) {"
                          " orders(first: $first, after: $after, query: $query) { ")
        + kPageInfo + QStringLiteral(" nodes { lineItems(first: 50) { nodes { quantity variant { id } } } } } }");
}

const char* const kFirstOrderDate = "query FirstOrderDate { orders(first: 1, sortKey: CREATED_AT) { nodes { createdAt } } }";

// How a query's pages travel.
enum class PageCall {
    rawThenBudgetWait, // one request, failing when throttled; the budget wait after it
    retriedThenBudgetWait, // throttled requests retried; the budget wait after each page
    retried, // throttled requests retried; no budget wait
    plain, // one request, no wait
};

[[noreturn]] void failPage(const QString& problem)
{
    throw ShopifyException(QStringLiteral("Unexpected response from Shopify: %1").arg(problem));
}

QJsonObject dataOf(const QJsonObject& reply)
{
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!data.isObject())
        failPage(QStringLiteral("the page of orders has no data"));
    return data.toObject();
}

QCoro::Task<QJsonObject> pageData(ShopifyClient& client, PageCall call, QString document, QJsonObject variables)
{
    switch (call) {
    case PageCall::rawThenBudgetWait: {
        const QJsonObject reply = co_await client.graphqlRaw(document, variables);
        co_await client.respectThrottle(reply);
        co_return dataOf(reply);
    }
    case PageCall::retriedThenBudgetWait: {
        const QJsonObject reply = co_await client.graphqlRawWithRetry(document, variables);
        co_await client.respectThrottle(reply);
        co_return dataOf(reply);
    }
    case PageCall::retried: {
        const QJsonObject reply = co_await client.graphqlRawWithRetry(document, variables);
        co_return dataOf(reply);
    }
    case PageCall::plain:
        break;
    }
    co_return co_await client.graphql(document, variables);
}

using OrderVisit = std::function<void(const QJsonObject&)>;
using PageEnd = std::function<QCoro::Task<>()>;

// Pages through the orders the search finds, strictly one page after another, handing
// each order node to the visitor and, when given, awaiting the page's end before the
// next page is asked for. A page without its orders, nodes or page information fails
// the whole query.
QCoro::Task<> forEachOrder(ShopifyClient& client, PageCall call, QString document, int first, QString query,
    OrderVisit visit, PageEnd pageEnd = {})
{
    PageCursors pages(QStringLiteral("the orders to sum"), std::numeric_limits<int>::max());
    QJsonValue cursor = QJsonValue::Null;
    for (;;) {
        const QJsonObject variables = jsonObject("first", first, "after", cursor, "query", query);
        const QJsonObject data = co_await pageData(client, call, document, variables);
        const QJsonObject orders = data.value(QLatin1String("orders")).toObject();
        const QJsonValue nodes = orders.value(QLatin1String("nodes"));
        const QJsonValue pageInfo = orders.value(QLatin1String("pageInfo"));
        if (!nodes.isArray() || !pageInfo.isObject())
            failPage(QStringLiteral("the page of orders lacks its orders, nodes or page information"));
        for (const QJsonValue& node : nodes.toArray())
            visit(node.toObject());
        if (pageEnd)
            co_await pageEnd();
        const std::optional<QJsonValue> next = pages.next(orders);
        if (!next)
            co_return;
        cursor = *next;
    }
}

// Each window's orders in turn.
QCoro::Task<> forEachOrderInWindows(ShopifyClient& client, PageCall call, QString document, int first,
    QStringList windows, OrderVisit visit, PageEnd pageEnd = {})
{
    for (const QString& window : windows)
        co_await forEachOrder(client, call, document, first, window, visit, pageEnd);
}

QCoro::Task<> forEachOrderInRange(ShopifyClient& client, PageCall call, QString document, int first, QDate start,
    QDate end, OrderVisit visit, PageEnd pageEnd = {})
{
    co_await forEachOrderInWindows(
        client, call, document, first, ShopifySalesApi::salesWindows(start, end), std::move(visit), std::move(pageEnd));
}

// The one window of the orders created from the moment on.
QStringList windowSince(const QDateTime& since)
{
    return {QStringLiteral("created_at:>=") + since.toUTC().toString(Qt::ISODate)};
}

QDateTime createdAtOf(const QJsonObject& order)
{
    const QJsonValue value = order.value(QLatin1String("createdAt"));
    const QDateTime at = value.isString() ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs) : QDateTime();
    if (!at.isValid())
        throw Error(QStringLiteral("Cannot read an order of the online store: it has no readable \"createdAt\" time"));
    return at.toUTC();
}

QDateTime localDayOf(const QJsonObject& order) { return CalendarDays::dayOf(createdAtOf(order).toLocalTime()); }

std::optional<QString> textAt(const QJsonObject& parent, std::initializer_list<const char*> path)
{
    QJsonValue at = parent;
    for (const char* key : path)
        at = at.toObject().value(QLatin1String(key));
    return at.isString() ? std::optional<QString>(at.toString()) : std::nullopt;
}

// The order's total in pence; an order without one cannot be read.
qint64 revenueOf(const QJsonObject& order)
{
    const std::optional<QString> amount = textAt(order, {"totalPriceSet", "shopMoney", "amount"});
    if (!amount)
        throw Error(QStringLiteral("Cannot read an order of the online store: it has no total price"));
    return penceOf(amount);
}

double pounds(qint64 amount) { return double(amount) / 100; }

SalesChannel channelOf(const QJsonObject& order)
{
    QStringList tags;
    for (const QJsonValue& tag : order.value(QLatin1String("tags")).toArray())
        tags.append(tag.toString());
    return classifySalesChannel(textAt(order, {"channelInformation", "app", "title"}),
        textAt(order, {"channelInformation", "channelDefinition", "handle"}), tags);
}

QJsonArray lineNodes(const QJsonObject& order)
{
    return order.value(QLatin1String("lineItems")).toObject().value(QLatin1String("nodes")).toArray();
}

qint64 quantityOf(const QJsonObject& line) { return line.value(QLatin1String("quantity")).toInteger(); }

std::optional<QString> variantOf(const QJsonObject& line) { return textAt(line, {"variant", "id"}); }

// One order, with the lines read of it, added to its day's channel sales: each line's
// revenue without VAT as the sales report counts it, and the cost of its goods.
void addOrder(DailyChannelTally& day, const QJsonObject& order, const QJsonArray& lineValues, const CostLookup& cost)
{
    const qint64 revenue = revenueOf(order);
    const SalesChannel channel = channelOf(order);
    QList<OrderLineItem> lines;
    lines.reserve(lineValues.size());
    for (const QJsonValue& line : lineValues)
        lines.append(OrderLineItem::fromJson(line.toObject()));
    day.addRevenue(channel, revenue);
    for (const OrderLineItem& line : lines) {
        if (!line.isGiftCard)
            day.addRevenueExVat(lineRevenueExVatPence(lineRevenuePence(line)));
    }
    const bool fromThisApp =
        channel == SalesChannel::barTab || channel == SalesChannel::posSale || channel == SalesChannel::appOther;
    if (fromThisApp && revenue == 0) {
        qint64 units = 0;
        for (const OrderLineItem& line : lines)
            units += line.quantity;
        if (units > 0)
            day.addZeroedUnits(units);
    }
    if (revenue <= 0)
        return;
    const bool customOnly = !lines.isEmpty()
        && std::none_of(lines.begin(), lines.end(), [](const OrderLineItem& l) { return l.variantId.has_value(); });
    if (customOnly)
        day.addCustomSale(revenue);
    for (const OrderLineItem& line : lines) {
        // A gift card sold is no goods, as the sales report counts it.
        if (line.quantity < 1 || line.isGiftCard)
            continue;
        const std::optional<UnitCost> unit = cost ? cost(line.variantId, poundsOf(line.soldUnitPrice)) : std::nullopt;
        if (unit)
            day.addCosted(unit->cost, line.quantity, unit->estimated);
        else
            day.addUncosted(line.quantity);
    }
}

// The order's lines after its first page of them, up to the 50th line in all.
QCoro::Task<QJsonArray> laterLines(ShopifyClient& client, QString orderId, QJsonValue after, qsizetype read)
{
    const QJsonObject variables = jsonObject("id", orderId, "first", qint64(kChannelLinesRead - read), "after", after);
    const QJsonObject data = co_await pageData(client, PageCall::retriedThenBudgetWait, channelLinesDocument(), variables);
    const QJsonValue nodes =
        data.value(QLatin1String("order")).toObject().value(QLatin1String("lineItems")).toObject().value(QLatin1String("nodes"));
    if (!nodes.isArray())
        failPage(QStringLiteral("the rest of an order's lines did not come"));
    co_return nodes.toArray();
}

// The orders of a page whose lines run on past the first page of them, each added once
// the rest of its lines are read.
struct LongOrders {
    QList<QJsonObject> waiting;

    QCoro::Task<> addAll(ShopifyClient& client, QMap<QDateTime, DailyChannelTally>& days, const CostLookup& cost)
    {
        for (const QJsonObject& order : std::exchange(waiting, {})) {
            QJsonArray lines = lineNodes(order);
            const QJsonValue after = order.value(QLatin1String("lineItems"))
                                         .toObject()
                                         .value(QLatin1String("pageInfo"))
                                         .toObject()
                                         .value(QLatin1String("endCursor"));
            const QString id = order.value(QLatin1String("id")).toString();
            if (id.isEmpty() || !after.isString())
                failPage(QStringLiteral("an order with more lines lacks its id or lines' cursor"));
            const QJsonArray later = co_await laterLines(client, id, after, lines.size());
            for (const QJsonValue& line : later)
                lines.append(line);
            addOrder(days[localDayOf(order)], order, lines, cost);
        }
    }
};

bool hasMoreLines(const QJsonObject& order)
{
    return order.value(QLatin1String("lineItems"))
        .toObject()
        .value(QLatin1String("pageInfo"))
        .toObject()
        .value(QLatin1String("hasNextPage"))
        .toBool();
}

// A moment as the order search writes it: UTC to the second.
QString searchMoment(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

} // namespace

QDateTime ShopifySalesApi::windowsStart(QDate start)
{
    return QDateTime(QDate(start.year(), start.month(), 1), QTime(0, 0));
}

QStringList ShopifySalesApi::salesWindows(QDate start, QDate end)
{
    QStringList windows;
    for (QDate first(start.year(), start.month(), 1); first.isValid() && first <= end; first = first.addMonths(1)) {
        const QDate last = std::min(QDate(first.year(), first.month(), first.daysInMonth()), end);
        // Local midnights, so that a window holds whole local days in summer time too,
        // and the last second before the next local day.
        const QDateTime from(first, QTime(0, 0));
        const QDateTime to = QDateTime(last.addDays(1), QTime(0, 0)).addSecs(-1);
        windows.append(QStringLiteral("created_at:>=%1 created_at:<=%2").arg(searchMoment(from), searchMoment(to)));
    }
    return windows;
}

const QString& ShopifySalesApi::storeUrl() const { return client_->storeUrl(); }

QCoro::Task<QMap<QDateTime, double>> ShopifySalesApi::fetchDailySalesByDate(QDate start, QDate end)
{
    co_return co_await dailySalesIn(salesWindows(start, end));
}

QCoro::Task<QMap<QDateTime, double>> ShopifySalesApi::fetchDailySalesSince(QDateTime since)
{
    co_return co_await dailySalesIn(windowSince(since));
}

QCoro::Task<QMap<QDateTime, double>> ShopifySalesApi::dailySalesIn(QStringList windows)
{
    QMap<QDateTime, qint64> totals;
    const OrderVisit visit = [&totals](const QJsonObject& order) {
        qint64& day = totals[localDayOf(order)];
        day = pence::add(day, revenueOf(order));
    };
    co_await forEachOrderInWindows(*client_, PageCall::rawThenBudgetWait, salesDocument(), kSalesPerPage, windows, visit);
    QMap<QDateTime, double> days;
    for (auto day = totals.cbegin(); day != totals.cend(); ++day)
        days.insert(days.cend(), day.key(), pounds(day.value()));
    co_return days;
}

QCoro::Task<QMap<QDateTime, DailyChannelSales>> ShopifySalesApi::fetchDailySalesByChannel(
    QDate start, QDate end, CostLookup cost)
{
    co_return co_await channelSalesIn(salesWindows(start, end), std::move(cost));
}

QCoro::Task<QMap<QDateTime, DailyChannelSales>> ShopifySalesApi::fetchDailySalesByChannelSince(
    QDateTime since, CostLookup cost)
{
    co_return co_await channelSalesIn(windowSince(since), std::move(cost));
}

QCoro::Task<QMap<QDateTime, DailyChannelSales>> ShopifySalesApi::channelSalesIn(QStringList windows, CostLookup cost)
{
    QMap<QDateTime, DailyChannelTally> tallies;
    LongOrders longOrders;
    const OrderVisit visit = [&tallies, &longOrders, &cost](const QJsonObject& order) {
        if (hasMoreLines(order))
            longOrders.waiting.append(order);
        else
            addOrder(tallies[localDayOf(order)], order, lineNodes(order), cost);
    };
    ShopifyClient& client = *client_;
    const PageEnd pageEnd = [&client, &tallies, &longOrders, &cost] { return longOrders.addAll(client, tallies, cost); };
    co_await forEachOrderInWindows(
        client, PageCall::retriedThenBudgetWait, channelDocument(), kChannelOrdersPerPage, windows, visit, pageEnd);
    QMap<QDateTime, DailyChannelSales> days;
    for (auto day = tallies.cbegin(); day != tallies.cend(); ++day)
        days.insert(days.cend(), day.key(), day.value().sales());
    co_return days;
}

QCoro::Task<QList<HourlySale>> ShopifySalesApi::fetchSalesForHourly(QDate start, QDate end)
{
    QList<HourlySale> sales;
    const OrderVisit visit = [&sales](const QJsonObject& order) {
        const QDateTime at = createdAtOf(order);
        const qint64 revenue = revenueOf(order);
        if (revenue != 0)
            sales.append({pounds(revenue), at, channelOf(order) == SalesChannel::online});
    };
    co_await forEachOrderInRange(*client_, PageCall::retried, hourlyDocument(), kHourlyOrdersPerPage, start, end, visit);
    co_return sales;
}

QCoro::Task<QMap<QString, qint64>> ShopifySalesApi::fetchVariantVelocity(QDateTime since)
{
    QMap<QString, qint64> units;
    const OrderVisit visit = [&units](const QJsonObject& order) {
        const QJsonValue lines = order.value(QLatin1String("lineItems")).toObject().value(QLatin1String("nodes"));
        if (!lines.isArray())
            throw Error(QStringLiteral("Cannot read an order of the online store: it has no lines"));
        for (const QJsonValue& value : lines.toArray()) {
            const QJsonObject line = value.toObject();
            if (const std::optional<QString> variant = variantOf(line))
                units[*variant] += quantityOf(line);
        }
    };
    const QString query = QStringLiteral("created_at:>") + since.toUTC().toString(Qt::ISODate)
        + QStringLiteral(" financial_status:paid");
    co_await forEachOrder(*client_, PageCall::plain, velocityDocument(), kVelocityOrdersPerPage, query, visit);
    co_return units;
}

QCoro::Task<std::optional<QDateTime>> ShopifySalesApi::fetchFirstOrderDate()
{
    const QJsonObject reply = co_await client_->graphqlRaw(QString::fromLatin1(kFirstOrderDate), QJsonObject());
    const QJsonValue nodes =
        reply.value(QLatin1String("data")).toObject().value(QLatin1String("orders")).toObject().value(QLatin1String("nodes"));
    if (!nodes.isArray() || nodes.toArray().isEmpty())
        co_return std::nullopt;
    co_return localDayOf(nodes.toArray().first().toObject());
}

} // namespace ravelin
