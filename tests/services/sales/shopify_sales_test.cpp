/*
 * Runs the sales queries against a fake Shopify store and checks the figures they produce as well
 * as the requests they send. Date ranges become search windows in UTC, orders are read page by
 * page, and each one is added to its local London day, its sales channel or its variant. Expected
 * totals are worked by hand, often around a clock change, a page limit or a rounding step where a
 * small mistake would show. The last test feeds the same orders through two separate calculations
 * and requires the same gross profit from both.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/orders/shopify_orders_api.h"
#include "services/sales/shopify_sales_api.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/income_by_month.h"
#include "utils/sales/sales_report.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

// Local midnight of a calendar day (London, as every test process runs).
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
// The trailing Z in the text makes the result a UTC time, whereas day() gives local time. Equal
// instants compare equal whichever of the two built them.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Members are initialised in the order they are declared, so the product must be added before its
// variant ids are read from it. The three variants sell at £15.00, £12.00 and £30.00.
struct SalesFixture : ravelin::test::ShopifyFixture {
    ShopifySalesApi api{client};
    QString shop = store.addLocation("Shop");
    QString gin = store.addProduct("Kestrel Gin", {"15.00", "12.00", "30.00"});
    QString ginA = store.product(gin).variantIds[0];
    QString ginB = store.product(gin).variantIds[1];
    QString ginC = store.product(gin).variantIds[2];

    // Tests fill this by position, as in {2, ginA, "15.00"}, so moving a field changes the meaning
    // of every such list.
    struct Line {
        qint64 quantity;
        QString variantId; // empty: a custom line
        QString unitPrice = "0.00";
        QStringList discounts = {};
        bool giftCard = false;
    };
    // The total is stored as given and never worked out from the lines, which lets a test make an
    // order with priced lines and a total of 0.00. Returns the id the store gave the order.
    QString add(const char* createdAt, const QString& total, QStringList tags = {}, QJsonObject channel = {},
        QList<Line> lines = {}, const QString& financialStatus = "PAID")
    {
        FakeShopifyStore::Order order;
        order.createdAt = QString::fromLatin1(createdAt);
        order.totalPrice = total;
        order.tags = std::move(tags);
        order.channelInformation = std::move(channel);
        order.financialStatus = financialStatus;
        for (const Line& l : lines) {
            FakeShopifyStore::OrderLine line;
            line.title = l.variantId.isEmpty() ? QStringLiteral("Custom item") : QStringLiteral("Kestrel Gin");
            line.quantity = l.quantity;
            line.variantId = l.variantId;
            line.price = l.unitPrice;
            line.discounts = l.discounts;
            line.isGiftCard = l.giftCard;
            order.lines.append(line);
        }
        return store.addOrder(order, shop);
    }
    // One of two shapes in which an order names its channel: a definition with a handle here, only
    // an app title in app(). The channel test expects handle "online_store" and title "Online
    // Store" both to count as online.
    static QJsonObject handle(const char* h)
    {
        return QJsonObject{{"channelDefinition", QJsonObject{{"handle", h}}}};
    }
    static QJsonObject app(const char* title) { return QJsonObject{{"app", QJsonObject{{"title", title}}}}; }
    // Relies on the store keeping operations and request bodies in step, one entry of each per
    // request. A query that reads two pages therefore gives its search text twice.
    QStringList searches(const QString& operation) const
    {
        QStringList out;
        for (qsizetype i = 0; i < store.operations().size(); ++i) {
            if (store.operations()[i] == operation)
                out.append(store.graphqlBodies()[i].value("variables").toObject().value("query").toString());
        }
        return out;
    }
};

} // namespace

TEST(SalesWindows, RangesAreReadInLocalCalendarMonthsFromTheFirstOfTheStartMonth)
{
    struct Row {
        const char* name;
        QDate start;
        QDate end;
        QStringList windows;
    };
    // Each range is widened back to the first of its start month and cut at local month ends. For
    // 15 March to 2 May the first window ends at 23:59:59 on 31 March, which is 22:59:59 UTC in
    // summer time, and the next starts one second later, so no order falls in two windows or
    // between them.
    const Row rows[] = {
        {"three months into summer time: each from its local midnight", QDate(2026, 3, 15), QDate(2026, 5, 2),
            {"created_at:>=2026-03-01T00:00:00Z created_at:<=2026-03-31T22:59:59Z",
                "created_at:>=2026-03-31T23:00:00Z created_at:<=2026-04-30T22:59:59Z",
                "created_at:>=2026-04-30T23:00:00Z created_at:<=2026-05-02T22:59:59Z"}},
        {"the 1st of a summer month starts at 23:00 UTC the day before", QDate(2026, 6, 1), QDate(2026, 6, 1),
            {"created_at:>=2026-05-31T23:00:00Z created_at:<=2026-06-01T22:59:59Z"}},
        {"the last Sunday of March, a day of 23 hours", QDate(2026, 3, 29), QDate(2026, 3, 29),
            {"created_at:>=2026-03-01T00:00:00Z created_at:<=2026-03-29T22:59:59Z"}},
        {"the last Sunday of October, a day of 25 hours", QDate(2026, 10, 25), QDate(2026, 10, 25),
            {"created_at:>=2026-09-30T23:00:00Z created_at:<=2026-10-25T23:59:59Z"}},
        {"winter: the year's turn", QDate(2025, 12, 30), QDate(2026, 1, 1),
            {"created_at:>=2025-12-01T00:00:00Z created_at:<=2025-12-31T23:59:59Z",
                "created_at:>=2026-01-01T00:00:00Z created_at:<=2026-01-01T23:59:59Z"}},
        {"an end in an earlier month asks for nothing", QDate(2026, 4, 2), QDate(2026, 3, 31), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShopifySalesApi::salesWindows(row.start, row.end), row.windows);
        // The start depends on the start date alone, so it is defined even for the row whose end
        // lies before it and which has no windows.
        EXPECT_EQ(ShopifySalesApi::windowsStart(row.start), QDateTime(QDate(row.start.year(), row.start.month(), 1), QTime(0, 0)));
    }
}

TEST_F(SalesFixture, EachOrderCountsOnItsLocalDayAcrossTheClockChanges)
{
    // Spring: clocks go forward at 01:00 UTC on 29 March 2026, a day of 23 hours.
    add("2026-02-28T23:30:00Z", "5.00"); // 23:30 GMT 28 Feb: before the window
    add("2026-03-01T00:30:00Z", "10.00"); // 00:30 GMT 1 Mar
    add("2026-03-15T12:00:00Z", "7.50", {}, {}, {}, "VOIDED"); // cancelled orders count in full
    add("2026-03-15T13:00:00Z", "not a number"); // counts 0
    add("2026-03-29T00:30:00Z", "20.00"); // 00:30 GMT 29 Mar
    add("2026-03-29T22:30:00Z", "30.00"); // 23:30 BST 29 Mar
    add("2026-03-29T23:30:00Z", "40.00"); // 00:30 BST 30 Mar
    add("2026-03-31T23:30:00Z", "50.00"); // 00:30 BST 1 Apr: the next local day, after the window
    add("2026-04-01T00:30:00Z", "60.00"); // after the window
    // The range starts on 10 March, yet the sale of 1 March is counted because reading begins with
    // the month. For 29 March the sum is 20 + 30 = 50; the order at 23:30 UTC that evening is
    // already 00:30 on 30 March in London.
    const QMap<QDateTime, double> spring = await(api.fetchDailySalesByDate(QDate(2026, 3, 10), QDate(2026, 3, 31)));
    EXPECT_EQ(spring,
        (QMap<QDateTime, double>{{day(2026, 3, 1), 10.0}, {day(2026, 3, 15), 7.5}, {day(2026, 3, 29), 50.0},
            {day(2026, 3, 30), 40.0}}))
        << "no part of 1 April is read into a day of its own";
    EXPECT_EQ(day(2026, 3, 29).toUTC(), utc("2026-03-29T00:00:00Z"));
    EXPECT_EQ(day(2026, 3, 30).toUTC(), utc("2026-03-29T23:00:00Z")) << "29 March lasts 23 hours";
    // Checked before the autumn orders are read, as searches() returns every matching request made
    // so far.
    EXPECT_EQ(searches("GetOrdersForSales"),
        QStringList{"created_at:>=2026-03-01T00:00:00Z created_at:<=2026-03-31T22:59:59Z"});

    // Autumn: clocks go back at 01:00 UTC on 25 October 2026, a day of 25 hours.
    add("2026-09-30T22:30:00Z", "500.00"); // 23:30 BST 30 Sep: before the first window
    add("2026-09-30T23:30:00Z", "1000.00"); // 00:30 BST 1 Oct: the first hour of the window
    add("2026-10-24T23:30:00Z", "1.00"); // 00:30 BST 25 Oct
    add("2026-10-25T00:30:00Z", "2.00"); // 01:30 BST 25 Oct
    add("2026-10-25T01:30:00Z", "4.00"); // 01:30 GMT 25 Oct, the hour again
    add("2026-10-25T23:30:00Z", "8.00"); // 23:30 GMT 25 Oct
    add("2026-10-26T00:30:00Z", "16.00"); // 00:30 GMT 26 Oct
    const QMap<QDateTime, double> autumn = await(api.fetchDailySalesByDate(QDate(2026, 10, 1), QDate(2026, 10, 31)));
    // 25 October adds up to 1 + 2 + 4 + 8 = 15. The orders of 00:30 and 01:30 UTC both show 01:30
    // on a London clock, and both belong to that day.
    EXPECT_EQ(autumn,
        (QMap<QDateTime, double>{{day(2026, 10, 1), 1000.0}, {day(2026, 10, 25), 15.0}, {day(2026, 10, 26), 16.0}}));
    EXPECT_EQ(day(2026, 10, 25).secsTo(day(2026, 10, 26)), 25 * 3600);
}

TEST_F(SalesFixture, ChannelSalesSplitRevenueZeroedUnitsCustomSalesAndCosts)
{
    // Six orders of 10 June 2026, read four to a page.
    add("2026-06-10T09:00:00Z", "30.00", {}, handle("online_store"), {{2, ginA, "15.00"}});
    add("2026-06-10T10:00:00Z", "12.00", {"pos-sale", "staff:Sam"}, app("Ravelin"), {{1, ginB, "12.00"}});
    add("2026-06-10T11:00:00Z", "0.00", {"Bar-Tab"}, app("Ravelin"), {{2, ginA, "15.00"}, {1, ginB, "12.00"}});
    add("2026-06-10T12:00:00Z", "9.50", {"pos-sale"}, app("Ravelin"), {{2, "", "4.75"}, {0, "", "1.00"}});
    add("2026-06-10T13:00:00Z", "-5.00", {}, {}, {{1, ginA, "15.00"}});
    add("2026-06-10T14:00:00Z", "20.00", {}, handle("point_of_sale"), {{1, ginC, "30.00"}});
    add("2026-06-11T09:00:00Z", "3.00", {}, app("Online Store"));

    // Records each cost lookup in the order it happens, so the test can show which lines were
    // never asked about.
    QList<QPair<std::optional<QString>, double>> asked;
    // Three kinds of answer: a firm cost for ginA, an estimated one for ginB, and none for ginC or
    // a custom line. An estimated cost counts in cogs and again in cogsEstimated; a missing one
    // moves the units to uncostedUnits.
    const CostLookup cost = [&](const std::optional<QString>& variant, double price) -> std::optional<UnitCost> {
        asked.append({variant, price});
        if (variant == ginA)
            return UnitCost{6.0, false};
        if (variant == ginB)
            return UnitCost{4.8, true};
        return std::nullopt;
    };
    const auto days = await(api.fetchDailySalesByChannel(QDate(2026, 6, 10), QDate(2026, 6, 11), cost));
    ASSERT_EQ(days.keys(), (QList<QDateTime>{day(2026, 6, 10), day(2026, 6, 11)}));
    // The till's own sales are 12.00 + 9.50 = 21.50. The order of total 0.00 gives 2 + 1 = 3
    // zeroed units and no costs, while the one of -5.00, which names no channel, goes to unknown
    // and adds no units. Costed units are 2 of ginA and 1 of ginB.
    DailyChannelSales june10;
    june10.online = 30;
    june10.shopifyPos = 20;
    june10.posSale = 21.5;
    june10.unknown = -5;
    june10.appZeroedUnits = 3;
    june10.customSaleRevenue = 9.5;
    june10.customSaleOrders = 1;
    june10.cogs = 2 * 6.0 + 4.8;
    june10.cogsEstimated = 4.8;
    june10.costedUnits = 3;
    june10.uncostedUnits = 3; // two custom units and the unknown cost of the third gin
    // Every order's lines without VAT, whatever its total: £25.00, £10.00, £25.00 + £10.00,
    // £7.92 (two custom units at £4.75), £12.50 and £25.00.
    june10.revenueExVat = 115.42;
    EXPECT_EQ(days.value(day(2026, 6, 10)).toJson(), june10.toJson());
    DailyChannelSales june11;
    june11.online = 3;
    june11.revenueExVat = 0; // an order of no lines
    EXPECT_EQ(days.value(day(2026, 6, 11)), june11);
    // A custom line reaches the lookup as nullopt, not as an empty variant id. The unit price is
    // passed, not the line's total: 4.75 for the line of two.
    EXPECT_EQ(asked, (QList<QPair<std::optional<QString>, double>>{{ginA, 15.0}, {ginB, 12.0},
                         {std::nullopt, 4.75}, {ginC, 30.0}}))
        << "no cost is asked for a zero total, a negative one or a line of no units";

    EXPECT_EQ(store.operations(), QStringList{"GetOrdersByChannel"}) << "one page of 12 orders";
    // The first request of a query carries a null cursor; only later pages have one to continue
    // from.
    const QJsonObject firstPage = store.graphqlBodies()[0].value("variables").toObject();
    EXPECT_EQ(firstPage.value("first").toInt(), 12);
    EXPECT_TRUE(firstPage.value("after").isNull());
}

TEST_F(SalesFixture, AnOrderOfMoreThanTenLinesHasTheRestReadUpToItsFiftieth)
{
    store.setBudget(20'000, 1'000);
    QList<Line> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.append({1, i % 2 ? ginA : ginB, "15.00"});
    // Ten lines fill the first read of an order exactly, so this order must not cause a second
    // one. The list of operations below has just one GetOrderLinesByChannel, for the order of
    // sixty.
    QList<Line> ten(10, Line{2, ginA, "15.00"});
    const QString big = add("2026-06-10T09:00:00Z", "900.00", {}, handle("online_store"), sixty);
    add("2026-06-10T10:00:00Z", "300.00", {}, handle("online_store"), ten);
    // Ten totals of 0.20 and ten of 0.10 make 3.00. Added as doubles they could drift from it, and
    // the exact comparison below would then fail.
    for (int i = 0; i < 20; ++i)
        add("2026-06-11T09:00:00Z", i % 2 ? "0.10" : "0.20", {}, handle("online_store"), {{1, ginC, "0.10"}});
    const CostLookup cost = [&](const std::optional<QString>& variant, double) -> std::optional<UnitCost> {
        return variant == ginC ? std::nullopt : std::optional(UnitCost{1.0, false});
    };
    const auto days = await(api.fetchDailySalesByChannel(QDate(2026, 6, 1), QDate(2026, 6, 30), cost));
    // The long order gives 50 units and the other 10 lines of 2, so 70 units at £1.00 each. The
    // cut at fifty lines touches units and costs only: the day's online revenue still holds both
    // full totals, 900 + 300.
    EXPECT_EQ(days.value(day(2026, 6, 10)).costedUnits, 50 + 20) << "the first 50 lines of the long order";
    EXPECT_EQ(days.value(day(2026, 6, 10)).cogs, 70.0);
    EXPECT_EQ(days.value(day(2026, 6, 10)).online, 1200.0);
    EXPECT_EQ(days.value(day(2026, 6, 11)).online, 3.0) << "twenty totals summed in pence";
    EXPECT_EQ(days.value(day(2026, 6, 11)).uncostedUnits, 20);

    // The 22 orders need two pages of at most 12. The long order is on the first, so its remaining
    // lines are fetched between the two.
    EXPECT_EQ(store.operations(),
        (QStringList{"GetOrdersByChannel", "GetOrderLinesByChannel", "GetOrdersByChannel"}))
        << "the long order's lines are read before the next page of orders";
    const QJsonObject rest = lastVariables("GetOrderLinesByChannel");
    EXPECT_EQ(rest.value("id").toString(), big);
    // Ten lines came with the order and fifty is the limit, which leaves 40 to ask for, starting
    // from the cursor where the first ten ended.
    EXPECT_EQ(rest.value("first").toInt(), 40);
    EXPECT_TRUE(rest.value("after").isString());
    EXPECT_TRUE(lastDocument("GetOrdersByChannel").contains("lineItems(first: 10)"));

    // The daily query has to reach the same exact sum for these twenty totals, with no float
    // drift.
    EXPECT_EQ(await(api.fetchDailySalesByDate(QDate(2026, 6, 11), QDate(2026, 6, 11))).value(day(2026, 6, 11)), 3.0);
}

TEST_F(SalesFixture, AThrottledChannelPageIsRetriedAfter248SecondsAndThenFails)
{
    store.setBudget(20'000, 1'000);
    add("2026-06-10T09:00:00Z", "30.00", {}, handle("online_store"), {{2, ginA, "15.00"}});
    // Two throttled replies, then a good one: the query waits 2 s and 4 s and succeeds at the
    // third attempt. The empty cost lookup passed below is allowed and leaves the revenue
    // unaffected.
    store.inject({.kind = Fault::Kind::Throttled, .match = "GetOrdersByChannel", .times = 2});
    const auto days = await(api.fetchDailySalesByChannel(QDate(2026, 6, 1), QDate(2026, 6, 30), {}));
    EXPECT_EQ(days.value(day(2026, 6, 10)).online, 30.0);
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{2000, 4000}));

    // Drops the waits recorded so far, so the next check sees only those of the second query.
    sleeps.clear();
    // One first attempt and three retries make four requests. With all four throttled, the waits
    // are 2, 4 and 8 s, and then the error reaches the caller instead of a fourth wait.
    store.inject({.kind = Fault::Kind::Throttled, .match = "GetOrdersByChannel", .times = 4});
    EXPECT_EQ(failureOf(api.fetchDailySalesByChannel(QDate(2026, 6, 1), QDate(2026, 6, 30), {})), "Throttled");
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{2000, 4000, 8000}));
}

TEST_F(SalesFixture, HourlySalesKeepTheInstantAndLeaveOutZeroTotals)
{
    add("2026-06-10T09:15:00Z", "30.00", {}, handle("online_store"));
    add("2026-06-10T10:00:00Z", "0.00", {"bar-tab"});
    add("2026-06-10T11:45:00Z", "10.00", {"pos-sale"}, {}, {}, "REFUNDED");
    store.inject({.kind = Fault::Kind::Throttled, .match = "GetSalesForHourly"});
    const QList<HourlySale> sales = await(api.fetchSalesForHourly(QDate(2026, 6, 1), QDate(2026, 6, 30)));
    // The refunded order is kept at its full 10.00; only the zero total is dropped. The last field
    // is true for the online store's order and false for the till's.
    EXPECT_EQ(sales, (QList<HourlySale>{{30.0, utc("2026-06-10T09:15:00Z"), true}, {10.0, utc("2026-06-10T11:45:00Z"), false}}));
    // QDateTime compares instants, so the list comparison above would also pass for local times.
    // The time spec needs its own check.
    EXPECT_EQ(sales[0].at.timeSpec(), Qt::UTC);
    EXPECT_EQ(sleptMs(), std::vector<qint64>{2000}) << "a throttled page is retried after 2 s, with no budget wait";
}

TEST_F(SalesFixture, VelocityCountsPaidUnitsPerVariantOverEveryPage)
{
    // The ten orders each hold one ginA and a custom line of 2 units. Custom units have no variant
    // to be counted under, so they appear nowhere in the result.
    for (int i = 0; i < 10; ++i)
        add("2026-03-02T10:00:00Z", "15.00", {}, {}, {{1, ginA, "15.00"}, {2, "", "1.00"}});
    add("2026-03-03T10:00:00Z", "24.00", {}, {}, {{2, ginB, "12.00"}});
    add("2026-03-03T11:00:00Z", "24.00", {}, {}, {{5, ginB, "12.00"}}, "PARTIALLY_REFUNDED");
    add("2026-03-01T09:00:00Z", "24.00", {}, {}, {{7, ginB, "12.00"}}); // before the moment
    // Milliseconds are cut from the moment in the search text: 09:30:00.250 is sent as 09:30:00.
    const QMap<QString, qint64> units = await(api.fetchVariantVelocity(utc("2026-03-01T09:30:00.250Z")));
    // ginB counts 2 units only. The 5 on the partly refunded order fail the paid filter, and the 7
    // sold at 09:00 come before the moment asked for.
    EXPECT_EQ(units, (QMap<QString, qint64>{{ginA, 10}, {ginB, 2}}));
    // The second page repeats the same search text, so both pages are cut from the same set of
    // orders.
    EXPECT_EQ(searches("GetVariantVelocity"),
        (QStringList{"created_at:>2026-03-01T09:30:00Z financial_status:paid",
            "created_at:>2026-03-01T09:30:00Z financial_status:paid"}));
    EXPECT_FALSE(lastDocument("GetVariantVelocity").contains("sortKey"));
}

TEST_F(SalesFixture, TheFirstOrderDateIsTheLocalDayOfTheOldestOrder)
{
    // A shop without orders is a normal answer here, not a failure.
    EXPECT_EQ(await(api.fetchFirstOrderDate()), std::nullopt);
    EXPECT_EQ(store.graphqlBodies()[0].value("variables").toObject(), QJsonObject()) << "an empty variables object";
    add("2026-05-01T12:00:00Z", "1.00");
    // Added after the newer order, so an answer taken from the order of adding would be wrong.
    add("2025-07-31T23:30:00Z", "1.00"); // 00:30 BST 1 August
    EXPECT_EQ(await(api.fetchFirstOrderDate()), day(2025, 8, 1));
    // A reply whose orders are null is also read as no first order.
    store.inject({.kind = Fault::Kind::Body, .match = "FirstOrderDate", .body = R"({"data":{"orders":null}})"});
    EXPECT_EQ(await(api.fetchFirstOrderDate()), std::nullopt);
}

TEST_F(SalesFixture, AnUnreadablePageOrOrderFailsTheWholeQuery)
{
    add("2026-06-10T09:00:00Z", "30.00");
    // An injected body replaces the store's reply, so the valid order added above plays no part.
    // This one has a readable order but no pageInfo; without it the query could not know whether
    // more pages follow, and a sum might be silently short.
    store.inject({.kind = Fault::Kind::Body, .match = "GetOrdersForSales",
        .body = R"({"data":{"orders":{"nodes":[{"createdAt":"2026-06-10T09:00:00Z","totalPriceSet":{"shopMoney":{"amount":"1.00"}}}]}}})"});
    EXPECT_EQ(failureOf(api.fetchDailySalesByDate(QDate(2026, 6, 1), QDate(2026, 6, 30))),
        "Unexpected response from Shopify: the page of orders lacks its orders, nodes or page information");
    // A missing total fails the query, unlike a total that is present but not a number, which the
    // daily query counts as 0.
    store.inject({.kind = Fault::Kind::Body, .match = "GetOrdersForSales",
        .body = R"({"data":{"orders":{"pageInfo":{"hasNextPage":false},"nodes":[{"createdAt":"2026-06-10T09:00:00Z"}]}}})"});
    EXPECT_EQ(failureOf(api.fetchDailySalesByDate(QDate(2026, 6, 1), QDate(2026, 6, 30))),
        "Cannot read an order of the online store: it has no total price");
    store.inject({.kind = Fault::Kind::Body, .match = "GetSalesForHourly",
        .body = R"({"data":{"orders":{"pageInfo":{"hasNextPage":false},"nodes":[{"createdAt":"June","totalPriceSet":{"shopMoney":{"amount":"1.00"}}}]}}})"});
    EXPECT_EQ(failureOf(api.fetchSalesForHourly(QDate(2026, 6, 1), QDate(2026, 6, 30))),
        "Cannot read an order of the online store: it has no readable \"createdAt\" time");
    // A single throttled reply is enough to fail this query, whereas the channel and hourly
    // queries wait and try again.
    store.inject({.kind = Fault::Kind::Throttled, .match = "GetOrdersForSales"});
    EXPECT_EQ(failureOf(api.fetchDailySalesByDate(QDate(2026, 6, 1), QDate(2026, 6, 30))), "Throttled")
        << "the daily query does not retry";
}

// The sales report, line by line, and income by month, from the channel history, make one
// gross profit net of VAT for the same orders: each takes the VAT off each line and adds
// the lines, so a footer and a month never part by the pennies of rounding.
TEST_F(SalesFixture, TheSalesReportAndIncomeByMonthAgreeOnGrossProfitToThePenny)
{
    struct Order {
        const char* createdAt;
        const char* total;
        QList<Line> lines;
    };
    // The month is given by its first day, and both expected amounts are whole pence net of VAT,
    // so no rounding hides in the comparison.
    struct Row {
        const char* name;
        QDate month;
        QList<Order> orders;
        qint64 revenueExVat;
        qint64 grossProfit;
    };
    store.setBudget(20'000, 1'000);
    const QString giftCard = store.addProduct("Gift card", {"25.00"});
    const QString giftCardVariant = store.product(giftCard).variantIds[0];
    // Unit costs in pounds, shared by both calculations below. Custom lines have no entry.
    const QHash<QString, double> costs{{ginA, 8.80}, {ginB, 0.40}, {ginC, 20.00}, {giftCardVariant, 25.00}};
    // In the second row, 3 × 15.00 - 4.99 = 40.01 gives 33.34 without VAT, 0.83 - 0.03 = 0.80
    // gives 0.67, and 2 × 4.75 gives 7.92. The gift card adds neither revenue nor cost. In the
    // third, 1,950 / 1.2 = 1,625.00, and costs of 40 × 20.00 + 50 × 8.80 = 1,240.00 leave 385.00.
    const Row rows[] = {
        {"three lines of £0.83: £0.69 each ex VAT, not £2.08 off the £2.49 total", QDate(2026, 3, 1),
            {{"2026-03-10T10:00:00Z", "2.49", {{1, ginB, "0.83"}, {1, ginB, "0.83"}, {1, ginB, "0.83"}}}}, 207, 207 - 120},
        {"lines at several prices with discounts, a custom line and a gift card", QDate(2026, 4, 1),
            {{"2026-04-02T09:00:00Z", "78.01",
                 {{3, ginA, "15.00", {"4.99"}}, {1, ginB, "0.83", {"0.01", "0.02"}}, {2, "", "4.75"},
                     {1, giftCardVariant, "25.00", {}, true}}}},
            3334 + 67 + 792, 3334 + 67 + 792 - 3 * 880 - 40},
        {"£1,950 of sales at £1,240 cost: £1,625.00 net of VAT", QDate(2026, 6, 1),
            {{"2026-06-02T10:00:00Z", "1200.00", {{40, ginC, "30.00"}}},
                {"2026-06-20T23:30:00Z", "750.00", {{50, ginA, "15.00"}}}}, // 00:30 BST 21 June
            162500, 38500},
    };
    // Answers nullopt for a custom line, so its revenue counts in full with no cost against it.
    const CostLookup cost = [&](const std::optional<QString>& variant, double) -> std::optional<UnitCost> {
        return variant && costs.contains(*variant) ? std::optional(UnitCost{costs.value(*variant), false}) : std::nullopt;
    };
    ShopifyOrdersApi orders(client);
    // Orders of earlier rows stay in the store. Each row has a month of its own, which keeps them
    // out of each other's figures; a new row needs an unused month.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Order& order : row.orders)
            add(order.createdAt, order.total, {"pos-sale"}, app("Ravelin"), order.lines);
        // The last day of the month whatever its length: from 1 June to 1 July, then back to 30
        // June.
        const QDate last = row.month.addMonths(1).addDays(-1);
        const auto days = await(api.fetchDailySalesByChannel(row.month, last, cost));
        const QString key = row.month.toString("yyyy-MM");
        const QList<MonthlyIncome> months = incomeByMonth(salesByMonth(days), {}, {});
        const auto month = std::find_if(months.cbegin(), months.cend(), [&](const MonthlyIncome& m) { return m.monthKey == key; });
        // Must stop the test here, as the iterator is dereferenced next.
        ASSERT_NE(month, months.cend());
        EXPECT_EQ(month->revenueExVatPence, row.revenueExVat);
        ASSERT_TRUE(month->grossProfitPence());
        EXPECT_EQ(*month->grossProfitPence(), row.grossProfit);

        // Whole dates with the end left out: June is read as from 2026-06-01 up to but not
        // including 2026-07-01.
        const QList<ShopifyOrder> sold = await(orders.getSalesReportOrders(
            QStringLiteral("created_at:>=%1 created_at:<%2").arg(row.month.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate))));
        // QHash::value gives 0.0 for an id it does not hold, so a custom line costs nothing here,
        // matching the nullopt of the other lookup in its effect on profit.
        const SalesReport report = buildSalesReport(sold, BarIdentity::builtIn(), SalesReportFilter{}, [&](const OrderLineItem& line) {
            return SalesLineMeta{std::nullopt, {}, costs.value(line.variantId.value_or(QString())), std::nullopt};
        });
        EXPECT_EQ(report.totals.revenueExVatPence, row.revenueExVat);
        EXPECT_EQ(report.totals.grossProfitPence(), *month->grossProfitPence());
        // The report gives its margin as a fraction and the month as a percentage, hence the
        // factor of 100.
        EXPECT_DOUBLE_EQ(report.totals.grossMarginPct() * 100, *month->grossMarginPercent());
    }
}
