/*
 * Exercises the building of a sales report from orders: which lines count, how they are priced and
 * costed, which rows they land in and how those rows add up. Small helpers make the orders, and
 * reportOf sends them through the builder with fixed line details, so the expected pence can be
 * worked out by hand. Later tests use a lookup made from catalogue products instead, and check
 * that it yields the same report as asking for each line's details separately. The last ones cover
 * the choices offered for filtering and how a filter is copied.
 */
#include "utils/sales/sales_report.h"

#include "utils/cost_estimate.h"
#include "utils/pence.h"
#include "utils/sales/sales_report_texts.h"


#include <gtest/gtest.h>



#include <functional>

using namespace ravelin;

namespace {

OrderLineItem soldLine(QString title, QString sku, qint64 quantity, QString soldAt, QString variantId = QString())
{
    OrderLineItem line;
    line.title = std::move(title);
    line.quantity = quantity;
    if (!sku.isEmpty())
        line.sku = sku;
    line.soldUnitPrice = soldAt;
    line.price = QStringLiteral("99.00"); // today's price, never the one counted
    line.variantId = variantId.isEmpty() ? QStringLiteral("gid://shopify/ProductVariant/") + sku : variantId;
    // The placeholder title of a product without real variants, which must stay out of row labels.
    line.variantTitle = QStringLiteral("Default Title");
    return line;
}

// The default time is noon on a Wednesday, well away from midnight, so it falls on the same day in
// UTC and in summer time. The point-of-sale channel keeps the order out of the online stream
// unless a test changes it.
ShopifyOrder reportOrder(QString id, QList<OrderLineItem> lines, QDateTime at = QDateTime(QDate(2025, 4, 9), QTime(12, 0), Qt::UTC))
{
    ShopifyOrder order;
    order.id = std::move(id);
    order.name = QStringLiteral("#") + order.id;
    order.createdAt = at;
    order.lineItems = std::move(lines);
    order.channelHandle = QStringLiteral("point_of_sale");
    order.displayFulfillmentStatus = QStringLiteral("FULFILLED");
    return order;
}

// Stands in for the catalogue. GIN costs 10.00 a unit and SHOT 0.50, and SHOT carries the tag that
// puts it in the bar stream. Any other SKU falls back to the line's own product type, with no cost
// and no vendor, which is how tests reach the rows for unknown details.
SalesLineMeta catalogueMeta(const OrderLineItem& line)
{
    if (line.sku == QStringLiteral("GIN"))
        return {QStringLiteral("Gin"), {}, 10, QStringLiteral("Kestrel")};
    if (line.sku == QStringLiteral("SHOT"))
        return {QStringLiteral("Bar"), {QStringLiteral("Bar")}, 0.5, QStringLiteral("House")};
    return {line.productType, {}, 0, std::nullopt};
}

SalesReport reportOf(const QList<ShopifyOrder>& orders, const SalesReportFilter& filter = {})
{
    return buildSalesReport(orders, BarIdentity::builtIn(), filter, &catalogueMeta);
}

// Finds a row by its key, not its label. The pointer goes into the caller's list, so it is good
// only while that report lives; null means that no row has the key.
const SalesGroup* groupOf(const QList<SalesGroup>& groups, const QString& key)
{
    for (const SalesGroup& group : groups) {
        if (group.key == key)
            return &group;
    }
    return nullptr;
}

struct ReportCase {
    const char* name;
    QList<ShopifyOrder> orders;
    SalesReportFilter filter;
    // Gets the finished report. An ASSERT that fails in here returns from this function alone, so
    // the cases after it still run.
    std::function<void(const SalesReport&)> check;
};

TEST(SalesReport, Cases)
{
    OrderLineItem giftCard = soldLine("Gift card", "", 1, "25.00", "gid://shopify/ProductVariant/gc");
    giftCard.isGiftCard = true;
    ShopifyOrder refunded = reportOrder("r", {soldLine("Kestrel Gin", "GIN", 1, "30.00")});
    // In pounds, while the report counts pence: 30 here is 3000 in the checks.
    refunded.totalRefunded = 30;
    OrderLineItem gone = soldLine("Old Rum", "", 2, "20.00", "x");
    // With the variant and today's price both missing, the sold price is the only one left to
    // count.
    gone.variantId.reset();
    gone.price.reset();
    gone.productType = QStringLiteral("Rum");
    // The discount is for the whole line, not for each unit: 2 x 20.00 less 1.50 is 38.50, or 3850
    // pence.
    gone.discountAllocated = 1.5;
    OrderLineItem renamed = soldLine("Kestrel Gin (old label)", "GIN", 1, "30.00");
    OrderLineItem variant = soldLine("Kestrel Gin", "GIN", 1, "30.00");
    // Same SKU as the renamed line but another title, so the two must still meet in one row.
    variant.variantTitle = QStringLiteral("70cl");
    ShopifyOrder online = reportOrder("o", {soldLine("Kestrel Gin", "GIN", 1, "30.00")});
    online.channelHandle = QStringLiteral("online_store");
    // The space after the colon is deliberate: the salesperson's key must come out as "Ada"
    // without it.
    online.tags = {QStringLiteral("staff: Ada")};

    // Some dates here need a calendar. 13 April 2025 is a Sunday, so its week began on Monday the
    // 7th. 23:30 UTC on 30 June is 00:30 on 1 July in summer time, so buckets must follow the
    // local day and not the UTC one.
    const QList<ReportCase> cases{
        {"no orders give an empty report", {}, {},
            [](const SalesReport& r) {
                EXPECT_EQ(r.totals.units, 0);
                EXPECT_EQ(r.totals.revenuePence, 0);
                EXPECT_TRUE(r.byProduct.isEmpty());
            }},
        {"only gift cards: zeros and the gift cards sold", {reportOrder("1", {giftCard})}, {},
            [](const SalesReport& r) {
                EXPECT_EQ(r.totals.units, 0);
                EXPECT_EQ(r.totals.revenuePence, 0);
                EXPECT_EQ(r.giftCardsSoldPence, 2500);
                EXPECT_TRUE(r.byBucket.isEmpty());
            }},
        {"an order whose lines are all filtered still adds its refund", {refunded},
            SalesReportFilter().copyWith({.vendors = QStringList{"Nobody"}}),
            [](const SalesReport& r) {
                // Refunds belong to the order and not to its lines, so a vendor filter that
                // removes every line leaves the refund standing.
                EXPECT_EQ(r.totals.units, 0);
                EXPECT_EQ(r.refundedInPeriodPence, 3000);
            }},
        {"excluding refunded orders drops their refund too", {refunded, reportOrder("2", {soldLine("Kestrel Gin", "GIN", 1, "30.00")})},
            SalesReportFilter().copyWith({.excludeRefunded = true}),
            [](const SalesReport& r) {
                EXPECT_EQ(r.refundedInPeriodPence, 0);
                EXPECT_EQ(r.totals.orderCount(), 1);
            }},
        {"two products of one order: one order in the totals and in each row",
            {reportOrder("1", {soldLine("Kestrel Gin", "GIN", 2, "30.00"), soldLine("Tot", "SHOT", 3, "4.50")})}, {},
            [](const SalesReport& r) {
                EXPECT_EQ(r.totals.orderCount(), 1);
                ASSERT_EQ(r.byProduct.size(), 2);
                EXPECT_EQ(r.byProduct[0].orderCount(), 1);
                EXPECT_EQ(r.byProduct[1].orderCount(), 1);
                EXPECT_EQ(r.byProduct[0].key, "GIN") << "ranked by revenue";
                ASSERT_NE(groupOf(r.byStream, "bar"), nullptr) << "tagged a bar product";
                EXPECT_EQ(groupOf(r.byStream, "bar")->label, "Bar");
                EXPECT_EQ(groupOf(r.byStream, "shop")->revenuePence, 6000);
                // Costs are per unit: 2 x 10.00 for the gin and 3 x 0.50 for the shots.
                EXPECT_EQ(r.totals.costPence, 2000 + 150);
            }},
        {"a gift-card line counts under every filter", {reportOrder("1", {giftCard, soldLine("Kestrel Gin", "GIN", 1, "30.00")})},
            SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::online}, .productTypes = QStringList{"Wine"},
                .search = std::optional<QString>("no such thing")}),
            [](const SalesReport& r) {
                // The order is not online, its types are not Wine and the search matches nothing,
                // yet the card is counted, so gift cards must be added up before the line filters
                // apply.
                EXPECT_EQ(r.giftCardsSoldPence, 2500);
                EXPECT_EQ(r.totals.units, 0);
            }},
        {"a line whose variant is gone keeps the price it was sold at", {reportOrder("1", {gone})}, {},
            [](const SalesReport& r) {
                ASSERT_EQ(r.byProduct.size(), 1);
                EXPECT_EQ(r.byProduct[0].key, "Old Rum") << "keyed by its title";
                EXPECT_EQ(r.byProduct[0].revenuePence, 4000 - 150);
                EXPECT_EQ(r.byProduct[0].discountsPence, 150);
                EXPECT_EQ(r.byCategory[0].key, "Rum");
                EXPECT_EQ(r.byVendor[0].key, "Unknown");
            }},
        {"one SKU under two titles is one row labelled by the first; Default Title is left out",
            {reportOrder("1", {renamed}), reportOrder("2", {variant})}, {},
            [](const SalesReport& r) {
                ASSERT_EQ(r.byProduct.size(), 1);
                EXPECT_EQ(r.byProduct[0].label, "Kestrel Gin (old label)");
                EXPECT_EQ(r.byProduct[0].subLabel, QStringLiteral("GIN"));
                EXPECT_EQ(r.byProduct[0].orderCount(), 2);
            }},
        {"a variant title joins the label", {reportOrder("1", {variant})}, {},
            [](const SalesReport& r) { EXPECT_EQ(r.byProduct[0].label, QStringLiteral("Kestrel Gin \u00b7 70cl")); }},
        {"a Sunday order is in the bucket of the Monday before", {reportOrder("1", {variant}, QDateTime(QDate(2025, 4, 13), QTime(15, 0), Qt::UTC))},
            SalesReportFilter().copyWith({.grouping = SalesGrouping::week}),
            [](const SalesReport& r) { EXPECT_EQ(r.byBucket[0].key, "2025-04-07"); }},
        {"an order at 00:30 on a summer 1st is in the 1st's bucket",
            {reportOrder("1", {variant}, QDateTime(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC))}, {},
            [](const SalesReport& r) { EXPECT_EQ(r.byBucket[0].key, "2025-07-01"); }},
        {"the month bucket starts on the 1st", {reportOrder("1", {variant}, QDateTime(QDate(2025, 4, 29), QTime(9, 0), Qt::UTC))},
            SalesReportFilter().copyWith({.grouping = SalesGrouping::month}),
            [](const SalesReport& r) { EXPECT_EQ(r.byBucket[0].key, "2025-04-01"); }},
        {"online orders are online; no staff tag is Unattributed", {online, reportOrder("2", {soldLine("Tot", "SHOT", 1, "4.50")})}, {},
            [](const SalesReport& r) {
                EXPECT_EQ(groupOf(r.byStream, "online")->revenuePence, 3000);
                EXPECT_NE(groupOf(r.bySalesperson, "Ada"), nullptr);
                EXPECT_TRUE(r.hasUnattributed());
            }},
        {"the salesperson filter keeps that person's orders", {online, reportOrder("2", {soldLine("Tot", "SHOT", 1, "4.50")})},
            SalesReportFilter().copyWith({.salespeople = QStringList{kUnattributed}}),
            [](const SalesReport& r) {
                // Only the order without a staff tag is left: one shot at 4.50. The name for
                // untagged orders works as a filter value like any person's.
                EXPECT_EQ(r.totals.revenuePence, 450);
                EXPECT_FALSE(groupOf(r.byStream, "online"));
            }},
        {"the search reads title, variant title and SKU without case", {reportOrder("1", {variant, soldLine("Tot", "SHOT", 1, "4.50")})},
            SalesReportFilter().copyWith({.search = std::optional<QString>("  70CL ")}),
            [](const SalesReport& r) { EXPECT_EQ(r.totals.revenuePence, 3000); }},
    };
    for (const ReportCase& c : cases) {
        // Puts the case's name into each failure message, as the checks themselves share one loop.
        SCOPED_TRACE(c.name);
        c.check(reportOf(c.orders, c.filter));
    }
}

TEST(SalesReport, FulfilmentFilterTellsFulfilledFromTheRest)
{
    // One unit here and two in the other order, so the unit total alone tells which orders passed:
    // 1, 2 or both as 3.
    ShopifyOrder partly = reportOrder("p", {soldLine("Kestrel Gin", "GIN", 1, "30.00")});
    partly.displayFulfillmentStatus = QStringLiteral("PARTIALLY_FULFILLED");
    ShopifyOrder whole = reportOrder("w", {soldLine("Kestrel Gin", "GIN", 2, "30.00")});
    // Lower case on purpose: the status must match whatever its case.
    whole.displayFulfillmentStatus = QStringLiteral("fulfilled");
    const SalesReportFilter fulfilled = SalesReportFilter().copyWith({.fulfilledOnly = std::optional<bool>(true)});
    EXPECT_EQ(reportOf({partly, whole}, fulfilled).totals.units, 2);
    EXPECT_EQ(reportOf({partly, whole}, fulfilled.copyWith({.fulfilledOnly = std::optional<bool>(false)})).totals.units, 1);
    // An empty optional handed to copyWith removes the condition, whereas leaving the field out
    // would keep the one already set.
    EXPECT_EQ(reportOf({partly, whole}, fulfilled.copyWith({.fulfilledOnly = std::optional<bool>()})).totals.units, 3);
}

TEST(SalesReport, RowsOfEqualRevenueKeepTheOrderFirstSeen)
{
    // Fig earns 9.00 + 1.00 = 10.00 over two orders and comes first. Plum, Oak and Elm tie at 5.00
    // and must stay in the order they were met. Sorting ties by key would give E, O, P, and an
    // unstable sort could give anything.
    const SalesReport report = reportOf({reportOrder("a", {soldLine("Plum", "P", 1, "5.00"), soldLine("Fig", "F", 1, "9.00")}),
        reportOrder("b", {soldLine("Oak", "O", 1, "5.00"), soldLine("Elm", "E", 1, "5.00"), soldLine("Fig", "F", 1, "1.00")})});
    QStringList keys;
    for (const SalesGroup& group : report.byProduct)
        keys.append(group.key);
    EXPECT_EQ(keys, (QStringList{"F", "P", "O", "E"}));
}

TEST(SalesReport, MarginIsZeroWithoutRevenueAndNegativeBelowCost)
{
    SalesGroup free;
    // Revenue can fall below zero when discounts exceed the price. Profit is then -125 - 100 =
    // -225, and dividing that by -125 would show a healthy 1.8, so the margin must be zero
    // instead.
    free.revenuePence = -150;
    free.revenueExVatPence = -125;
    free.costPence = 100;
    EXPECT_EQ(free.grossMarginPct(), 0);
    SalesGroup loss;
    loss.revenuePence = 1200;
    loss.revenueExVatPence = 1000;
    loss.costPence = 1500;
    // 1000 - 1500 is -500 pence, which is -5 pounds. The margin is a fraction of the revenue
    // without VAT, -500 / 1000 = -0.5, and is not yet in per cent.
    EXPECT_NEAR(loss.grossProfit(), -5, 1e-9);
    EXPECT_NEAR(loss.grossMarginPct(), -0.5, 1e-9);
}

// Every breakdown's rows add up to the totals in pence, whatever the pounds' binary
// fractions do.
TEST(SalesReport, EveryBreakdownSumsToItsTotals)
{
    QList<ShopifyOrder> orders;
    for (int n = 0; n < 300; ++n) {
        // Quantity, price and SKU run on different cycles, so the amounts vary widely. For n = 7
        // this is 4 units of GIN at 17.07, and the 0.20 discount below leaves 6808 pence. GIN2 is
        // unknown to catalogueMeta, so those lines have no cost or vendor.
        OrderLineItem a = soldLine("Kestrel Gin", n % 3 ? "GIN" : "GIN2", 1 + n % 4, QStringLiteral("%1.%2").arg(10 + n % 17).arg(n % 100, 2, 10, QChar(u'0')));
        a.discountAllocated = (n % 5) * 0.1;
        // 4.35 has no exact binary form: times 100 it comes to just under 435, so cutting off the
        // fraction instead of rounding would lose a penny.
        OrderLineItem b = soldLine("Tot", "SHOT", 1 + n % 3, "4.35");
        b.productType = QStringLiteral("Shots");
        // The hour runs through the whole day. An order at 23:07 UTC in April is at 00:07 the next
        // day by local time, so some orders move to the next bucket, and the last day's spill into
        // May.
        ShopifyOrder order = reportOrder(QString::number(n), {a, b}, QDateTime(QDate(2025, 4, 1).addDays(n % 30), QTime(n % 24, 7), Qt::UTC));
        // The steps of 7 and 11 overlap, as at n = 77, so the salesperson and stream rows split
        // the orders in different ways.
        if (n % 7 == 0)
            order.tags = {QStringLiteral("staff:Ada")};
        if (n % 11 == 0)
            order.channelHandle = QStringLiteral("online_store");
        orders.append(order);
    }
    const SalesReport report = reportOf(orders);
    for (const SalesDimension dimension : kSalesDimensions) {
        SCOPED_TRACE(salesDimensionName(dimension).toStdString());
        // Orders are not summed with these figures: an order with two products counts once in each
        // of their rows, so the rows' order counts can exceed the total.
        qint64 units = 0, revenue = 0, cost = 0, exVat = 0, gross = 0;
        for (const SalesGroup& group : report.breakdown(dimension)) {
            units += group.units;
            revenue += group.revenuePence;
            cost += group.costPence;
            exVat += group.revenueExVatPence;
            gross += group.grossProfitPence();
        }
        EXPECT_EQ(units, report.totals.units);
        EXPECT_EQ(revenue, report.totals.revenuePence);
        EXPECT_EQ(cost, report.totals.costPence);
        EXPECT_EQ(exVat, report.totals.revenueExVatPence);
        EXPECT_EQ(gross, report.totals.grossProfitPence());
    }
    EXPECT_EQ(report.totals.orderCount(), 300);
    // Keys are ISO dates, so comparing them as text puts them in time order. Strictly less also
    // shows that no day has two buckets.
    for (int i = 1; i < report.byBucket.size(); ++i)
        EXPECT_LT(report.byBucket[i - 1].key, report.byBucket[i].key);
}

// Each line's VAT is taken off to the penny, so the footer adds what its rows show.
TEST(SalesReport, TheFooterCastsFromTheRowsPenceExVat)
{
    // VAT comes off each line first: 100 x 5 / 6 is 83 pence, and three lines make 249. Taking it
    // off the 3.00 total would give 250, a penny more than the rows show.
    const SalesReport report = reportOf({reportOrder("a", {soldLine("Plum", "P", 1, "1.00"), soldLine("Fig", "F", 1, "1.00")}),
        reportOrder("b", {soldLine("Oak", "O", 1, "1.00")})});
    ASSERT_EQ(report.byProduct.size(), 3);
    for (const SalesGroup& row : report.byProduct) {
        EXPECT_EQ(row.revenueExVatPence, 83) << "£1.00 with 20 % VAT in it";
        EXPECT_EQ(row.grossProfitPence(), 83);
    }
    EXPECT_EQ(report.totals.revenueExVatPence, 249) << "three rows of £0.83, never £2.50";
    EXPECT_EQ(report.totals.grossProfitPence(), 249);
    EXPECT_DOUBLE_EQ(report.totals.grossProfit(), 2.49);
    // A bucket holding several lines must add their rounded pence too, or the breakdowns would
    // disagree with each other.
    const SalesGroup& day = report.byBucket.at(0);
    EXPECT_EQ(day.revenueExVatPence, 249) << "one bucket of three lines";
}

TEST(SalesReport, CatalogueMetaAndTheEstimateOfAMissingCost)
{
    ShopifyProduct bar;
    bar.id = QStringLiteral("p1");
    bar.title = QStringLiteral("Rum shot");
    bar.tags = {QStringLiteral("Bar")};
    bar.vendor = QStringLiteral("House");
    ProductVariant noCost;
    noCost.id = QStringLiteral("v1");
    noCost.price = QStringLiteral("5.00");
    // A variant sold for nothing and without a cost must get a cost of zero, not a failed
    // estimate.
    ProductVariant free = noCost;
    free.id = QStringLiteral("v2");
    free.price = QStringLiteral("0.00");
    ProductVariant costed = noCost;
    costed.id = QStringLiteral("v3");
    // A recorded cost wins over any estimate from the price.
    costed.unitCost = 1.25;
    bar.variants = {noCost, free, costed};
    // A copy of the bar product without its tag, so v1 and v4 have the same price and differ only
    // in being bar or shop. That alone must change the estimate.
    ShopifyProduct shop = bar;
    shop.title = QStringLiteral("Rum bottle");
    shop.tags = {};
    shop.variants = {noCost};
    // The lookup finds details by variant id, so the copied variant needs its own to be told apart
    // from v1.
    shop.variants[0].id = QStringLiteral("v4");
    const BarPricingConfig pricing;
    const SalesLineMetaLookup lookup = salesLineMetaLookup({makeProductRecord(bar), makeProductRecord(shop)}, BarIdentity::builtIn(), pricing);
    EXPECT_DOUBLE_EQ(lookup.find(u"v1")->meta.unitCost, estimateCostFromPrice(5.0, true, pricing).value());
    EXPECT_DOUBLE_EQ(lookup.find(u"v4")->meta.unitCost, 5.0 / 1.44);
    EXPECT_EQ(lookup.find(u"v2")->meta.unitCost, 0);
    EXPECT_EQ(lookup.find(u"v3")->meta.unitCost, 1.25);
    EXPECT_EQ(lookup.find(u"v1")->meta.vendor, QStringLiteral("House"));

    // No product has this variant id, so the price on the line is all there is to go on. 14.40 /
    // 1.44 is 10.00, the same divisor as for the shop bottle above.
    OrderLineItem unknown = soldLine("Bottle", "", 1, "14.40", "gone");
    const SalesLineMeta estimated = salesLineMetaFor(unknown, lookup, BarMatcher::builtIn(), pricing);
    EXPECT_DOUBLE_EQ(estimated.unitCost, 10.0) << "estimated from the price it was sold at";
    EXPECT_FALSE(estimated.vendor);
}

// The catalogue form remembers each product group's variant through a build: lines that
// share a group but not a variant, title or type, lines the catalogue lacks, and orders
// either side of local midnights (one on the 23-hour spring day) must come out as each
// line's own meta gives them.
TEST(SalesReport, TheCatalogueFormAgreesLineByLine)
{
    auto variant = [](QString id, QString sku, QString title, std::optional<double> cost, QString price) {
        ProductVariant v;
        v.id = std::move(id);
        v.sku = std::move(sku);
        v.title = std::move(title);
        v.unitCost = cost;
        v.price = std::move(price);
        return v;
    };
    ShopifyProduct gin;
    gin.title = QStringLiteral("Kestrel Gin");
    gin.productType = QStringLiteral("Gin");
    gin.vendor = QStringLiteral("Kestrel");
    // The 35cl has no cost and gets one estimated from its price: 18.00 / 1.44 is 12.50, against
    // the recorded 12.00 of the 70cl.
    gin.variants = {variant("g70", "KG70", "70cl", 12.0, "30.00"), variant("g35", "KG35", "35cl", std::nullopt, "18.00")};
    ShopifyProduct shot;
    shot.title = QStringLiteral("Rum shot");
    shot.tags = {QStringLiteral("Bar")};
    shot.vendor = QStringLiteral("House");
    shot.variants = {variant("s1", "SHOT", "Default Title", std::nullopt, "4.50")};
    ShopifyProduct tonic;
    tonic.title = QStringLiteral("Tonic");
    tonic.variants = {variant("t1", "", "Default Title", 0.4, "1.50")};
    const BarPricingConfig pricing;
    const SalesLineMetaLookup lookup = salesLineMetaLookup(
        {makeProductRecord(gin), makeProductRecord(shot), makeProductRecord(tonic)}, BarIdentity::builtIn(), pricing);

    const OrderLineItem gin70 = soldLine("Kestrel Gin", "KG70", 2, "30.00", "g70");
    OrderLineItem atTheBar = gin70; // the same variant under the bar's name
    // Under the built-in identity the title alone moves this line to the bar stream, so an answer
    // remembered for the variant must not decide the stream by itself.
    atTheBar.title = QStringLiteral("Kestrel Gin at Brindle's Bar");
    // The 35cl variant sold under the 70cl's SKU: it joins the KG70 row but must keep its own
    // cost.
    const OrderLineItem sharedSku = soldLine("Kestrel Gin", "KG70", 1, "18.00", "g35");
    // Its catalogue product has no type, so the category has to come from the line's own, set
    // below.
    OrderLineItem mixer = soldLine("Tonic", "", 3, "1.50", "t1");
    mixer.sku.reset();
    mixer.productType = QStringLiteral("Mixer");
    // Has a SKU but a variant id the catalogue lacks, while the custom line below has neither SKU
    // nor variant.
    const OrderLineItem gone = soldLine("Old Tom", "OLD", 1, "20.00", "gone");
    OrderLineItem custom = soldLine("Gift wrap", "", 1, "2.00");
    custom.sku.reset();
    custom.variantId.reset();
    OrderLineItem card = soldLine("Gift card", "", 1, "25.00");
    card.isGiftCard = true;
    // Times are given in UTC. On 30 March 2025 the clocks go forward at 01:00 UTC, so later times
    // that day are an hour ahead locally. On 30 June, 22:59 is still the 30th and 23:00 is already
    // 1 July.
    auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); };
    QList<ShopifyOrder> orders{
        reportOrder("1", {gin70, soldLine("Rum shot", "SHOT", 2, "4.50", "s1")}, at(2025, 3, 29, 23, 30)),
        reportOrder("2", {atTheBar, mixer}, at(2025, 3, 30, 0, 30)),
        reportOrder("3", {sharedSku, gin70, gone}, at(2025, 3, 30, 22, 30)), // 23:30 summer time, the 30th
        reportOrder("4", {custom, card, gin70, mixer}, at(2025, 3, 30, 23, 10)), // 00:10 on the 31st
        reportOrder("5", {gone, sharedSku}, at(2025, 6, 30, 22, 59)),
        reportOrder("6", {atTheBar, gin70}, at(2025, 6, 30, 23, 0)),
    };
    // Indexes start at 0, so this is order "4" and the tagged one is order "5".
    orders[3].channelHandle = QStringLiteral("online_store");
    orders[4].tags = {QStringLiteral("staff:Ada")};

    const QList<SalesReportFilter> filters{SalesReportFilter(),
        SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::bar}}),
        SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::shop}}),
        SalesReportFilter().copyWith({.productTypes = QStringList{QStringLiteral("Mixer"), QStringLiteral("Gin")}}),
        SalesReportFilter().copyWith({.vendors = QStringList{QStringLiteral("Kestrel")}}),
        SalesReportFilter().copyWith({.search = std::optional<QString>("kestrel")}),
        SalesReportFilter().copyWith({.grouping = SalesGrouping::week}),
        SalesReportFilter().copyWith({.grouping = SalesGrouping::month})};
    // The lookup's own bar flags hold only for the identity it was made with: a build
    // under another (the bar renamed "Kestrel") checks the lines afresh.
    const BarIdentity renamed = BarIdentity::builtIn().copyWith(QStringLiteral("Kestrel"), QStringLiteral("Bar"));
    for (const BarIdentity& identity : {BarIdentity::builtIn(), renamed}) {
        const BarMatcher bar(identity);
        // Works out each line from scratch with the same lookup and prices, which makes it the
        // yardstick for the remembered form. It holds the matcher by reference, so it must stay
        // within this pass of the loop.
        auto metaFor = [&](const OrderLineItem& line) { return salesLineMetaFor(line, lookup, bar, pricing); };
        for (const SalesReportFilter& filter : filters) {
            SCOPED_TRACE((identity.barName + u' ' + summariseFilter(filter)).toStdString());
            // Compares whole reports, so a difference in any row, label or total that equality
            // covers fails the test.
            EXPECT_EQ(buildSalesReport(orders, identity, filter, lookup, pricing), buildSalesReport(orders, identity, filter, metaFor));
        }
    }
    const SalesReport underRenamed = buildSalesReport(orders, renamed, SalesReportFilter(), lookup, pricing);
    // By order: 2 gin and 2 shots, then 2, then 1 + 2, then 1, then 2 + 2, which is 14.
    EXPECT_EQ(groupOf(underRenamed.byStream, "bar")->units, (2 + 2) + 2 + (1 + 2) + 1 + (2 + 2))
        << "every Kestrel line but the online order's, and the tagged shots";

    const SalesReport report = buildSalesReport(orders, BarIdentity::builtIn(), SalesReportFilter(), lookup, pricing);
    QStringList days;
    for (const SalesGroup& bucket : report.byBucket)
        days.append(bucket.key);
    EXPECT_EQ(days, QStringList({"2025-03-29", "2025-03-30", "2025-03-31", "2025-06-30", "2025-07-01"}));
    // Orders "2" and "3" fall on the short spring day, at 00:30 and 23:30 local time.
    EXPECT_EQ(groupOf(report.byBucket, "2025-03-30")->orders, 2);
    // Six lines of two units at 12.00 each, plus two single 35cl units at their estimated cost.
    EXPECT_EQ(groupOf(report.byProduct, "KG70")->costPence, 6 * 2400 + 2 * pence::fromPounds(lookup.find(u"g35")->meta.unitCost));
    // Two shots and two lines of two units under the bar's title; the plain gin is shop or online.
    EXPECT_EQ(groupOf(report.byStream, "bar")->units, 2 + 2 + 2);
    EXPECT_EQ(groupOf(report.byCategory, "Mixer")->units, 6);
}

TEST(SalesReport, FilterOptionsOfTheWholeRange)
{
    ShopifyOrder ada = reportOrder("1", {soldLine("Kestrel Gin", "GIN", 1, "30.00")});
    // Tagged Zed although the first order in the list, so the sorted result cannot come from the
    // order of arrival.
    ada.tags = {QStringLiteral("staff:Zed")};
    ShopifyOrder anon = reportOrder("2", {soldLine("Tot", "SHOT", 1, "4.50")});
    ShopifyOrder bea = reportOrder("3", {soldLine("Tot", "SHOT", 1, "4.50")});
    bea.tags = {QStringLiteral("staff:Bea")};
    ShopifyProduct gin;
    gin.title = QStringLiteral("Kestrel Gin");
    gin.productType = QStringLiteral("Gin");
    gin.vendor = QStringLiteral("Kestrel");
    gin.variants = {ProductVariant()};
    // Matches the id soldLine forms from the SKU "GIN". The shots have no such product and so
    // supply the fallback type and vendor.
    gin.variants[0].id = QStringLiteral("gid://shopify/ProductVariant/GIN");
    const SalesLineMetaLookup lookup = salesLineMetaLookup({makeProductRecord(gin)}, BarIdentity::builtIn(), BarPricingConfig());
    const SalesFilterOptions options = salesFilterOptions({ada, anon, bea}, lookup);
    // Names are sorted, but the fallback goes last: by the alphabet alone, Unattributed would
    // stand before Zed.
    EXPECT_EQ(options.salespeople, (QStringList{"Bea", "Zed", "Unattributed"}));
    EXPECT_EQ(options.productTypes, (QStringList{"Gin", "Uncategorised"}));
    EXPECT_EQ(options.vendors, (QStringList{"Kestrel", "Unknown"}));
}

TEST(SalesReportFilter, CopyTellsAnAbsentFieldFromOneLeftOut)
{
    // Repeated names are dropped and the first place of each is kept.
    const SalesReportFilter set = SalesReportFilter().copyWith({.salespeople = QStringList{"Ada", "Bea", "Ada"},
        .search = std::optional<QString>("gin"), .fulfilledOnly = std::optional<bool>(true)});
    EXPECT_EQ(set.salespeople, (QStringList{"Ada", "Bea"}));
    // Counts the conditions in use, not their values: salespeople, search and fulfilment make
    // three.
    EXPECT_EQ(set.activeCount(), 3) << "three names count once";
    const SalesReportFilter kept = set.copyWith({.excludeRefunded = true});
    EXPECT_EQ(kept.search, QStringLiteral("gin"));
    EXPECT_EQ(kept.fulfilledOnly, true);
    EXPECT_EQ(kept.activeCount(), 4);
    // Both fields are given here but hold nothing, which clears them. The copy above left them
    // out, and they stayed.
    const SalesReportFilter cleared = kept.copyWith({.search = std::optional<QString>(), .fulfilledOnly = std::optional<bool>()});
    EXPECT_FALSE(cleared.search);
    EXPECT_FALSE(cleared.fulfilledOnly);
    // A search of spaces alone filters nothing, so it must not make the filter look active.
    EXPECT_FALSE(SalesReportFilter().copyWith({.search = std::optional<QString>("   ")}).isActive());
}

} // namespace
