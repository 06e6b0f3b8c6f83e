/*
 * Checks how an OrdersIndex filters, sorts and groups orders, and how the active filters are
 * worded. Rows of plain values become orders, the index is built over a shared list of them, and
 * view() answers with positions in that list, which the tests turn back into names. A view holds
 * one flat list and, when grouping is on, groups by location. Filters are passed in on each call,
 * so one index serves several checks.
 */
#include "utils/orders/orders_view.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The defaults describe an open, paid, unfulfilled gin order, so a row states just what differs.
// Designated initialisers must follow the order of these fields, and some rows fill the first
// three by position, so moving a field breaks them or changes their meaning.
struct OrderRow {
    QString name;
    QString fulfilment = QStringLiteral("UNFULFILLED");
    QString financial = QStringLiteral("PAID");
    QDateTime createdAt = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    QStringList locations = {};
    std::optional<QString> primary = std::nullopt;
    bool closed = false;
    QString productType = QStringLiteral("Gin");
};

ShopifyOrder make(const OrderRow& row)
{
    ShopifyOrder order;
    order.id = QStringLiteral("gid://shopify/Order/") + row.name;
    order.name = row.name;
    order.displayFulfillmentStatus = row.fulfilment;
    order.displayFinancialStatus = row.financial;
    order.createdAt = row.createdAt;
    order.fulfillmentLocationNames = row.locations;
    // Without a stated primary location the first in the list stands in, and an order with no
    // locations has none.
    order.fulfillmentLocationName = row.primary ? row.primary : (row.locations.isEmpty() ? std::nullopt : std::optional(row.locations[0]));
    order.closed = row.closed;
    OrderLineItem line;
    line.title = QStringLiteral("Line");
    line.quantity = 1;
    line.productType = row.productType;
    order.lineItems = {line};
    return order;
}

// Keeps the rows in the order given, so position 0 in a view is the first row.
OrdersIndex indexOf(const QList<OrderRow>& rows)
{
    auto orders = std::make_shared<QList<ShopifyOrder>>();
    for (const OrderRow& row : rows)
        orders->append(make(row));
    return OrdersIndex(orders);
}

// Positions refer to the index's own list, so they must be read with the index that made the view.
QStringList orderNames(const OrdersIndex& index, const QList<int>& positions)
{
    QStringList out;
    for (const int i : positions)
        out.append(index.orders()[i].name);
    return out;
}

TEST(OrdersView, EachStatusKeepsItsOrdersWhateverTheLetterCase)
{
    // These orders share one creation time, so the expected lists also show that orders with equal
    // dates keep their input order.
    const OrdersIndex index = indexOf({
        {"open", "UNFULFILLED", "PAID"},
        {"lower", "unfulfilled", "paid"},
        {"empty", "", ""},
        {"pending", "PENDING_FULFILLMENT", "PENDING"},
        {"openFo", "OPEN", "PAID"},
        {"refunded", "UNFULFILLED", "REFUNDED"},
        {"partRefunded", "UNFULFILLED", "partially_refunded"},
        {"voided", "", "VOIDED"},
        {"held", "ON_HOLD", "PAID"},
        {"heldLower", "on_hold", "AUTHORIZED"},
        {"shipped", "FULFILLED", "PAID"},
        {"partShipped", "PARTIALLY_FULFILLED", "PARTIALLY_PAID"},
    });
    struct Row {
        OrderFilter status;
        QStringList shown;
    };
    // An empty fulfilment status counts as unfulfilled, but a refunded, part refunded or voided
    // order does not, even if nothing was shipped. A part shipped order is neither unfulfilled nor
    // fulfilled. Unpaid looks at payment alone, so it takes in the authorised order on hold.
    const Row rows[] = {
        {OrderFilter::all, {"open", "lower", "empty", "pending", "openFo", "refunded", "partRefunded", "voided", "held",
                               "heldLower", "shipped", "partShipped"}},
        {OrderFilter::unfulfilled, {"open", "lower", "empty", "pending", "openFo"}},
        {OrderFilter::scheduled, {"held", "heldLower"}},
        {OrderFilter::unpaid, {"empty", "pending", "heldLower", "partShipped"}},
        {OrderFilter::fulfilled, {"shipped"}},
    };
    for (const Row& row : rows) {
        OrdersFilter filter;
        filter.status = row.status;
        EXPECT_EQ(orderNames(index, index.view(filter, std::nullopt).shown), row.shown) << orderFilterLabel(row.status).toStdString();
    }
}

TEST(OrdersView, ASplitOrderStandsInBothGroupsAndOnceInTheShownList)
{
    // By date alone the order would be nowhere, split, shop. Grouping puts the primary location
    // first, so shop, at Shop, comes before the newer split, at Warehouse.
    const OrdersIndex index = indexOf({
        {.name = "split", .locations = {"Warehouse", "Shop"}, .primary = "Warehouse"},
        {.name = "nowhere", .createdAt = QDateTime(QDate(2025, 6, 2), QTime(9, 0), Qt::UTC)},
        {.name = "shop", .createdAt = QDateTime(QDate(2025, 5, 30), QTime(9, 0), Qt::UTC), .locations = {"Shop"}},
    });
    // The names are sorted and free of repeats: Shop comes first although Warehouse was met first,
    // and two orders use it.
    EXPECT_EQ(index.locationNames(), (QStringList{"Shop", "Warehouse"}));
    EXPECT_TRUE(index.offersLocations());
    OrdersFilter filter;
    filter.groupByLocation = true;
    const OrdersView view = index.view(filter, std::nullopt);
    // Sorted by the primary location (none first), then newest first.
    EXPECT_EQ(orderNames(index, view.shown), (QStringList{"nowhere", "shop", "split"}));
    ASSERT_EQ(view.groups.size(), 3);
    EXPECT_EQ(view.groups[0].name, "Shop");
    EXPECT_EQ(orderNames(index, view.groups[0].orders), (QStringList{"shop", "split"}));
    EXPECT_EQ(view.groups[1].name, "Warehouse");
    EXPECT_EQ(orderNames(index, view.groups[1].orders), QStringList{"split"});
    EXPECT_EQ(view.groups[2].name, ""); // "No location assigned", last
    EXPECT_EQ(orderNames(index, view.groups[2].orders), QStringList{"nowhere"});

    // The split order stays although its primary location is Warehouse, because the filter looks
    // through the whole list of locations.
    filter.locationFilter = QStringLiteral("Shop");
    EXPECT_EQ(orderNames(index, index.view(filter, std::nullopt).shown), (QStringList{"shop", "split"}));
    filter.groupByLocation = false;
    // The result is the same as before for another reason: with grouping off, shop leads because
    // 30 May is before 1 June.
    filter.dateSort = DateSort::dateAsc;
    EXPECT_EQ(orderNames(index, index.view(filter, std::nullopt).shown), (QStringList{"shop", "split"}));

    // One location is not enough for the row, though a filter set earlier holds.
    const OrdersIndex single = indexOf({{.name = "a", .locations = {"Shop"}}, {"b"}});
    EXPECT_FALSE(single.offersLocations());
    filter.locationFilter = QStringLiteral("Shop");
    EXPECT_EQ(orderNames(single, single.view(filter, std::nullopt).shown), QStringList{"a"});
}

// The expected names hold when the local time zone is that of the United Kingdom. The local day 2
// June then runs from 23:00 UTC on 1 June to 22:59:59 UTC on 2 June, and the four dated rows sit
// at or near those limits.
TEST(OrdersView, TheDateRangeComparesLocalDaysAndTheTogglesDropTheirOrders)
{
    // 00:30 British Summer Time on 2 June is 23:30 UTC on 1 June.
    const OrdersIndex index = indexOf({
        {.name = "summer", .createdAt = QDateTime(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC)},
        {.name = "lastSecond", .createdAt = QDateTime(QDate(2025, 6, 2), QTime(22, 59, 59), Qt::UTC)},
        {.name = "nextDay", .createdAt = QDateTime(QDate(2025, 6, 2), QTime(23, 0), Qt::UTC)},
        {.name = "before", .createdAt = QDateTime(QDate(2025, 6, 1), QTime(22, 59, 59), Qt::UTC)},
        {.name = "closed", .closed = true},
        {.name = "partRefunded", .fulfilment = "", .financial = "PARTIALLY_REFUNDED"},
        {.name = "tasting", .productType = "Tasting Event"},
        {.name = "tastingSet", .productType = "Tasting set"},
    });
    OrdersFilter filter;
    filter.status = OrderFilter::all;
    // Both ends belong to the range, so the same date twice means one whole day.
    const OrderDateRange day{QDate(2025, 6, 2), QDate(2025, 6, 2)};
    EXPECT_EQ(orderNames(index, index.view(filter, day).shown), (QStringList{"lastSecond", "summer"}));

    // With status at all, the status filter drops nothing, so an order missing below was removed
    // by one of these two switches. The range is left out as well, since it would already have
    // removed the orders created at the default time.
    filter.hideSettled = true;
    filter.hideTastings = true;
    const QStringList kept = orderNames(index, index.view(filter, std::nullopt).shown);
    EXPECT_FALSE(kept.contains("closed"));
    EXPECT_FALSE(kept.contains("partRefunded"));
    EXPECT_FALSE(kept.contains("tasting"));
    EXPECT_TRUE(kept.contains("tastingSet")); // only "tasting event" types are hidden
}

TEST(OrdersView, TheActiveFiltersBarNamesOnlyWhatNarrowsTheList)
{
    // Sorting and grouping rearrange the list without shortening it, so they get no label.
    OrdersFilter filter;
    filter.dateSort = DateSort::dateAsc;
    filter.groupByLocation = true;
    EXPECT_TRUE(activeFilterLabels(filter, std::nullopt).isEmpty());
    // Showing all orders is a departure from the default status and is therefore named, although
    // it widens the list.
    filter.status = OrderFilter::all;
    filter.locationFilter = QStringLiteral("Shop");
    filter.hideSettled = true;
    filter.hideTastings = true;
    EXPECT_EQ(activeFilterLabels(filter, OrderDateRange{QDate(2025, 6, 1), QDate(2025, 6, 30)}),
        (QStringList{"All orders", "Location: Shop", "Active only", "Hide tastings", "01/06/2025 – 30/06/2025"}));
    EXPECT_EQ(ordersListTitle(OrderFilter::all), "Kestrel — All Orders");
    EXPECT_EQ(ordersListTitle(OrderFilter::scheduled), "Kestrel — Scheduled Orders");
    EXPECT_EQ(orderFilterQuery(OrderFilter::unfulfilled), "fulfillment_status:unshipped");
    EXPECT_EQ(orderFilterQuery(OrderFilter::fulfilled), "fulfillment_status:shipped");
    // Scheduled has no search query, so a caller must be ready for an empty optional.
    EXPECT_EQ(orderFilterQuery(OrderFilter::scheduled), std::nullopt);
}

} // namespace
