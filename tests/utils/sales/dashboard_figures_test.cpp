/*
 * Checks the figures and short texts behind the dashboard's tiles: tile order, catalogue age,
 * stock, supplier orders, spot checks, invoices, orders by state and place, and today's sales. The
 * functions under test take their records as arguments, and where time matters, the current time
 * too, so fixed dates give fixed answers. The helpers below build records with just the fields
 * these figures need. Amounts are summed in pence, and many rules go by calendar day and not by
 * hours passed, so several cases sit just either side of midnight.
 */
#include "utils/sales/dashboard_figures.h"
#include "utils/sales/order_breakdown.h"
#include "utils/sales/today_sales.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

using Tile = DashboardTile;

QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The outer list has one entry per variant and the inner one gives its level at each location. The
// id comes from the number of variants, so products with equally many share an id; the stock test
// uses 2, 0 and 1.
ProductRecord productStocked(const QList<QList<qint64>>& levelsPerVariant)
{
    ShopifyProduct product;
    product.id = QStringLiteral("gid://shopify/Product/%1").arg(qHash(levelsPerVariant.size()));
    for (const QList<qint64>& levels : levelsPerVariant) {
        ProductVariant variant;
        for (qint64 available : levels)
            variant.inventoryLevels.append({QStringLiteral("loc"), QStringLiteral("Warehouse"), available, available});
        product.variants.append(variant);
    }
    return makeProductRecord(product);
}

SupplierOrder supplierOrderOf(const QString& id, SupplierOrderStatus status, const QDateTime& created, const QString& supplier)
{
    SupplierOrder order;
    order.id = id;
    order.status = status;
    order.createdAt = created;
    order.supplierId = supplier;
    return order;
}

// The id is made from the amount, so invoices that must be told apart need different amounts.
Invoice invoiceDue(double amount, std::optional<QDateTime> due, InvoiceStatus status = InvoiceStatus::outstanding)
{
    Invoice invoice;
    invoice.id = QStringLiteral("inv-%1").arg(amount);
    invoice.invoiceAmount = amount;
    invoice.dueDate = due;
    invoice.status = status;
    invoice.invoiceDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
    invoice.createdAt = invoice.invoiceDate;
    return invoice;
}

ShopifyOrder orderOf(const QString& fulfilment, const QString& financial, std::optional<QString> location = std::nullopt,
    QDateTime created = at(2025, 3, 2, 12))
{
    ShopifyOrder order;
    order.displayFulfillmentStatus = fulfilment;
    order.displayFinancialStatus = financial;
    order.fulfillmentLocationName = std::move(location);
    // Stored in UTC while the periods under test are local; QDateTime compares instants, so the
    // two can be set against each other.
    order.createdAt = created.toUTC();
    return order;
}

} // namespace

// A stored order may be missing, damaged or from another set of tiles, and the result must still
// hold each tile once.
TEST(DashboardFigures, TheStoredTileOrderReadsByNameWithTheRestAfterIt)
{
    const QList<Tile> all = defaultTileOrder();
    ASSERT_EQ(all.size(), 10);
    struct Case {
        const char* name;
        QVariant stored;
        QList<Tile> order;
    };
    // A value that is not purely a list of texts is rejected whole and gives the default order.
    // Within a list of texts, an unknown name such as "Products" is merely dropped, and the tiles
    // not named follow in default order.
    const Case cases[] = {
        {"nothing stored", QVariant(), all},
        {"a single text", QVariant(QStringLiteral("orders")), all},
        {"a list holding a number", QVariant(QVariantList{QStringLiteral("orders"), 3}), all},
        {"names kept in order, a wrongly cased one dropped and the rest in default order",
            QVariant(QVariantList{QStringLiteral("salesVsLastYear"), QStringLiteral("Products"), QStringLiteral("orders")}),
            {Tile::salesVsLastYear, Tile::orders, Tile::products, Tile::supplierOrders, Tile::todaySales, Tile::customers,
                Tile::reorderRules, Tile::restockTransfer, Tile::viewReorderList, Tile::spotCheck}},
        {"a name given twice shows once, where it first stands",
            QVariant(QStringList{QStringLiteral("spotCheck"), QStringLiteral("orders"), QStringLiteral("spotCheck")}),
            {Tile::spotCheck, Tile::orders, Tile::products, Tile::supplierOrders, Tile::todaySales, Tile::customers,
                Tile::reorderRules, Tile::restockTransfer, Tile::viewReorderList, Tile::salesVsLastYear}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileOrderFrom(c.stored), c.order) << c.name;

    // Dragging the first below the third (old 0, new 3) puts it third.
    const QList<Tile> moved = tileOrderAfterDrop(all, 0, 3);
    // The drop position counts gaps in the list before the tile is lifted out: gap 3 lies after
    // the third tile, and once the first is gone that is index 2.
    EXPECT_EQ(moved.mid(0, 3), (QList<Tile>{Tile::orders, Tile::supplierOrders, Tile::products}));
    // Moving upwards needs no such shift: the fourth tile dropped at gap 0 becomes the first.
    EXPECT_EQ(tileOrderAfterDrop(all, 3, 0).first(), Tile::todaySales);
    EXPECT_EQ(tileOrderFrom(QVariant(tileOrderNames(moved))), moved) << "the names read back";
}

// Two separate reasons make a download due: the last one was on an earlier calendar day, or it is
// at least the set number of hours old. A setting of 0 turns off the second reason only.
TEST(DashboardFigures, TheCatalogueIsDownloadedOnOpeningWhenFromAnEarlierDayOrOlderThanTheSetting)
{
    const QDateTime now = at(2025, 6, 3, 0, 1);
    EXPECT_TRUE(catalogueDownloadDue(at(2025, 6, 2, 23, 59), now, 24)) << "yesterday, two minutes ago";
    EXPECT_TRUE(catalogueDownloadDue(at(2025, 6, 2, 23, 59), now, 0)) << "an earlier day, even with auto-refresh off";
    EXPECT_TRUE(catalogueDownloadDue(std::nullopt, now, 0));
    // Within one day the hours decide. At noon with a limit of 4, a download at 09:00 is 3 hours
    // old and stands, while one at 08:00 has reached the limit exactly and is due.
    const QDateTime noon = at(2025, 6, 3, 12);
    EXPECT_FALSE(catalogueDownloadDue(at(2025, 6, 3, 9), noon, 4));
    EXPECT_FALSE(catalogueDownloadDue(at(2025, 6, 3, 9), noon, 0));
    EXPECT_TRUE(catalogueDownloadDue(at(2025, 6, 3, 8), noon, 4));
}

TEST(DashboardFigures, TheCacheAgeLine)
{
    const QDateTime now = at(2025, 6, 10, 12);
    struct Case {
        std::optional<QDateTime> last;
        int hours;
        CacheAgeInfo info;
    };
    // The wording goes by time passed: 47 hours before noon on 10 June is 13:00 on 8 June, still
    // worded as yesterday, and 49 hours is "2 days ago". The flag goes by the hour setting: 5
    // hours is stale against 4, 47 is not against 48. With 0 no age is stale, but a catalogue
    // never downloaded is flagged even then.
    const Case cases[] = {
        {std::nullopt, 0, {"Never downloaded", true}},
        {now.addSecs(-30), 24, {"Updated just now", false}},
        {now.addSecs(-12 * 60), 24, {"Updated 12m ago", false}},
        {now.addSecs(-5 * 3600), 4, {"Updated 5h ago", true}},
        {now.addSecs(-25 * 3600), 24, {"Updated yesterday at 11:00", true}},
        {now.addSecs(-47 * 3600), 48, {"Updated yesterday at 13:00", false}},
        {now.addSecs(-49 * 3600), 24, {"Updated 2 days ago", true}},
        {now.addDays(-8), 24, {"Updated 2 Jun", true}},
        {now.addDays(-8), 0, {"Updated 2 Jun", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cacheAgeInfo(c.last, now, c.hours), c.info) << c.info.text.toStdString();
}

TEST(DashboardFigures, StockSupplierOrdersAndSpotChecks)
{
    // Three products, of which one is in stock: its second variant has 4 at one location. The
    // negative level of the last product does not count as stock.
    EXPECT_EQ(catalogueStock({productStocked({{0}, {0, 4}}), productStocked({}), productStocked({{0, -2}})}),
        (CatalogueStock{3, 1}))
        << "stock at any location counts; no levels and nothing above 0 are out of stock";

    QList<SupplierOrder> orders;
    // Even numbers are drafts and odd ones sent, giving four and three, each created a day after
    // the one before.
    for (int i = 0; i < 7; ++i)
        orders.append(supplierOrderOf(QStringLiteral("po-%1").arg(i), i % 2 ? SupplierOrderStatus::sent : SupplierOrderStatus::draft,
            at(2025, 6, 1 + i), QStringLiteral("sup-a")));
    // This order and the next are the newest of all, so the list of active orders would start with
    // them if it did not leave out received and partial ones.
    orders.append(supplierOrderOf("po-r", SupplierOrderStatus::received, at(2025, 6, 20), "sup-a"));
    orders.append(supplierOrderOf("po-p", SupplierOrderStatus::partial, at(2025, 6, 21), "sup-a"));
    const SupplierOrdersSummary summary = supplierOrdersSummary(orders);
    EXPECT_EQ(summary.all, 9);
    EXPECT_EQ(summary.draft, 4);
    EXPECT_EQ(summary.sent, 3);
    // A partly received order counts as received, which makes two.
    EXPECT_EQ(summary.received, 2);
    QStringList shown;
    for (const SupplierOrder& order : summary.active)
        shown.append(order.id);
    // At most five active orders are listed, newest first, so po-1 and po-0 are counted above but
    // not shown.
    EXPECT_EQ(shown, (QStringList{"po-6", "po-5", "po-4", "po-3", "po-2"}));
    Supplier listed;
    listed.id = QStringLiteral("sup-a");
    listed.name = QStringLiteral("Atlas <Spirits>");
    const QHash<QString, QString> names = supplierNamesById({listed});
    // The name comes back as plain text with its angle brackets unescaped, so a caller that puts
    // it into rich text has to escape it.
    EXPECT_EQ(supplierShownName(names, "sup-a"), "Atlas <Spirits>");
    EXPECT_EQ(supplierShownName(names, "sup-gone"), "sup-gone") << "a deleted supplier shows its id";

    StockTakeSession doneToday;
    doneToday.id = QStringLiteral("a");
    doneToday.status = StockTakeStatus::completed;
    StockTakeSession openToday;
    openToday.id = QStringLiteral("b");
    StockTakeSession openYesterday;
    openYesterday.id = QStringLiteral("c");
    // openToday stands in both lists but counts once by its id, so there are three checks and not
    // four. Yesterday's open check still counts towards the total.
    const SpotCheckSummary checks = spotCheckSummary({openToday, openYesterday}, {doneToday, openToday});
    EXPECT_EQ(checks, (SpotCheckSummary{3, 1}));
    EXPECT_EQ(spotCheckSubtitle(checks), "1 / 3 locations complete");
    // The noun follows the total, not the number completed.
    EXPECT_EQ(spotCheckSubtitle({1, 1}), "1 / 1 location complete");
    EXPECT_EQ(spotCheckSubtitle({}), "No checks configured for today");
}

// Due dates are compared by day, leaving the time aside, and paid invoices are left out of every
// count.
TEST(DashboardFigures, TheAdminSummaryCountsOpenInvoicesByTheirDueDay)
{
    const QDateTime now = at(2025, 6, 10, 15);
    // Starts from a full record and takes the status away, which leaves the shape of a record
    // stored before the field was there.
    QVariantMap withoutStatus = invoiceDue(30, at(2025, 6, 1)).toMap();
    withoutStatus.remove(Invoice::kStatus);
    QVariantMap earlierPartPaid = invoiceDue(45.5, at(2025, 6, 2)).toMap();
    earlierPartPaid.insert(Invoice::kStatus, QStringLiteral("partPaid"));
    // With now at 15:00 on 10 June, 23:30 the evening before is overdue although under a day has
    // passed, while 09:00 today is not. 18:00 on 17 June is over 168 hours away but still the
    // seventh day, so it falls within the week; 18 June falls outside and adds to none of the
    // counts. Of the two invoices without a due date only the unpaid one is counted.
    const QList<Invoice> invoices{
        invoiceDue(120, at(2025, 6, 9, 23, 30)),
        invoiceDue(999, at(2025, 5, 1), InvoiceStatus::paid),
        invoiceDue(10, at(2025, 6, 10, 9)),
        invoiceDue(20, at(2025, 6, 17, 18)),
        invoiceDue(40, at(2025, 6, 18)),
        invoiceDue(50, std::nullopt),
        invoiceDue(60, std::nullopt, InvoiceStatus::paid),
    };
    const AdminSummary one = adminSummary(invoices, {}, now);
    EXPECT_EQ(one, (AdminSummary{1, 12000, 2, 1, 0})) << "due today and in seven days are due within the week";
    EXPECT_EQ(overdueInvoicesText(one), "1  \u00b7  £120.00");
    // With nothing overdue the amount is left off.
    EXPECT_EQ(overdueInvoicesText({}), "0");

    // A record stored before statuses were kept is outstanding; the earlier part-paid
    // name is part paid: both still owed, whole amounts summed in pence.
    const AdminSummary older = adminSummary({Invoice::fromMap(withoutStatus), Invoice::fromMap(earlierPartPaid)},
        {supplierOrderOf("a", SupplierOrderStatus::draft, now, "s"), supplierOrderOf("b", SupplierOrderStatus::sent, now, "s"),
            supplierOrderOf("c", SupplierOrderStatus::received, now, "s")},
        now);
    // 30.00 and 45.50 make 7550 pence. The final 2 is the draft and the sent supplier order; the
    // received one is no longer open.
    EXPECT_EQ(older, (AdminSummary{2, 7550, 0, 0, 2}));
}

TEST(DashboardFigures, TheOrdersTileClassifiesFiltersAndRanksLocations)
{
    struct Case {
        const char* fulfilment;
        const char* financial;
        OrderBreakdown expected;
    };
    // A refund or void takes an order out of the unfulfilled count, since nothing is left to send,
    // but a fulfilled order stays fulfilled when refunded. The case of the status does not matter,
    // as "open" shows. Locations are gathered for unfulfilled orders alone, with "Unknown" where
    // none is given, and a status with no group of its own, such as SCHEDULED, lands in the fifth
    // count.
    const Case cases[] = {
        {"UNFULFILLED", "REFUNDED", {0, 0, 0, 1, 0, {}}},
        {"", "VOIDED", {0, 0, 0, 1, 0, {}}},
        {"open", "PAID", {1, 0, 0, 0, 0, {{"Unknown", 1}}}},
        {"PENDING_FULFILLMENT", "PENDING", {1, 0, 0, 0, 0, {{"Unknown", 1}}}},
        {"FULFILLED", "REFUNDED", {0, 0, 1, 0, 0, {}}},
        {"PARTIALLY_FULFILLED", "PAID", {0, 0, 1, 0, 0, {}}},
        {"ON_HOLD", "PAID", {0, 1, 0, 0, 0, {}}},
        {"RESTOCKED", "PAID", {0, 0, 0, 1, 0, {}}},
        {"SCHEDULED", "PAID", {0, 0, 0, 0, 1, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orderBreakdown({orderOf(c.fulfilment, c.financial)}), c.expected) << c.fulfilment << " " << c.financial;

    // Place A gets one order, B two and so on to F with six: 21 in all. Adding them from fewest to
    // most means the ranking cannot come from the order of arrival.
    QList<ShopifyOrder> spread;
    const QStringList places{"A", "B", "C", "D", "E", "F"};
    for (qsizetype i = 0; i < places.size(); ++i)
        for (qsizetype n = 0; n <= i; ++n)
            spread.append(orderOf("UNFULFILLED", "PAID", places[i]));
    const OrderBreakdown ranked = orderBreakdown(spread);
    EXPECT_EQ(ranked.unfulfilled, 21);
    // Only the five busiest places are listed. A is cut off, yet its order stays in the total of
    // 21, so the list need not add up to it.
    EXPECT_EQ(ranked.unfulfilledByLocation,
        (QList<QPair<QString, int>>{{"F", 6}, {"E", 5}, {"D", 4}, {"C", 3}, {"B", 2}}));

    // "This week" at 15:00 keeps 15:00 seven days ago, not 14:59.
    const QDateTime now = at(2025, 3, 12, 15);
    const OrderPeriod week = *quickOrderPeriod("week", now);
    EXPECT_EQ(week.label, QString("This week"));
    const QList<ShopifyOrder> around{orderOf("FULFILLED", "PAID", {}, at(2025, 3, 5, 15)),
        orderOf("FULFILLED", "PAID", {}, at(2025, 3, 5, 14, 59))};
    // The start belongs to the period: the order at exactly 15:00 stays and the one a minute
    // earlier goes.
    EXPECT_EQ(ordersInPeriod(around, week).size(), 1);
    EXPECT_EQ(ordersInPeriod(around, week).first().createdAt, at(2025, 3, 5, 15).toUTC());
    EXPECT_EQ(quickOrderPeriod("ytd", now)->start, at(2025, 1, 1));
    // A custom period has no dates of its own until they are picked, so callers must test the
    // result before reading through it.
    EXPECT_FALSE(quickOrderPeriod("custom", now));

    // A custom 1–3 March keeps up to 3 March 23:59:59.
    const OrderPeriod march = pickedOrderPeriod(QDate(2025, 3, 1), QDate(2025, 3, 3));
    // An order just before and just after each end of the period; 86399 seconds past midnight is
    // 23:59:59, the last second that still counts.
    const QList<ShopifyOrder> edges{orderOf("FULFILLED", "PAID", {}, at(2025, 2, 28, 23, 59)),
        orderOf("FULFILLED", "PAID", {}, at(2025, 3, 1)), orderOf("FULFILLED", "PAID", {}, at(2025, 3, 3).addSecs(86399)),
        orderOf("FULFILLED", "PAID", {}, at(2025, 3, 4))};
    EXPECT_EQ(ordersInPeriod(edges, march).size(), 2);
    // The line shows the period's label if it has one, else its picked dates, else the span from
    // the oldest to the newest order. A span within one day is written as a single date, no orders
    // at all give no line, and an open start becomes an ellipsis.
    EXPECT_EQ(orderPeriodLine(march, edges), QString("01/03/2025 \u2013 03/03/2025"));
    EXPECT_EQ(orderPeriodLine(week, edges), QString("This week"));
    EXPECT_EQ(orderPeriodLine({}, edges), QString("28/02/2025 \u2013 04/03/2025"));
    EXPECT_EQ(orderPeriodLine({}, {edges[1]}), QString("01/03/2025"));
    EXPECT_EQ(orderPeriodLine({}, {}), std::nullopt);
    EXPECT_EQ(orderPeriodLine({std::nullopt, at(2025, 3, 3), std::nullopt}, edges), QString("\u2026 \u2013 03/03/2025"));
}

TEST(DashboardFigures, TodaysSalesCountEveryOrderButVoidedAndRefundedAtItsFullTotal)
{
    const auto sale = [](const char* total, const char* financial, bool online) {
        ShopifyOrder order;
        order.totalPrice = QString::fromLatin1(total);
        order.displayFinancialStatus = QString::fromLatin1(financial);
        order.channelHandle = online ? QStringLiteral("online_store") : QStringLiteral("point_of_sale");
        return order;
    };
    const QDateTime fetched = at(2025, 6, 2, 10);
    // Online keeps 25.00, 0.10 and 0.20, which is 2530 pence. At the till the partly refunded
    // 10.50 counts in full, and the total that does not read still counts as an order but adds
    // nothing: two orders, 1050 pence. The lower-case "refunded" is left out just as the voided
    // one is.
    const TodaySalesSummary summary = summariseTodaysSales(
        {sale("25.00", "PAID", true), sale("10.50", "PARTIALLY_REFUNDED", false), sale("8.00", "VOIDED", false),
            sale("12.00", "refunded", true), sale("not a number", "PAID", false), sale("0.10", "PAID", true),
            sale("0.20", "PAID", true)},
        fetched);
    EXPECT_EQ(summary, (TodaySalesSummary{3, 2530, 2, 1050, fetched}));
    EXPECT_EQ(summary.totalOrders(), 5);
    EXPECT_EQ(summary.totalValue(), 3580);
    // Ages are cut down, not rounded: 59 minutes 30 seconds reads as 59m, and 3 hours 20 minutes
    // as 3h.
    EXPECT_EQ(salesFiguresAge(fetched, fetched.addSecs(59)), "Just now");
    EXPECT_EQ(salesFiguresAge(fetched, fetched.addSecs(59 * 60 + 30)), "59m ago");
    EXPECT_EQ(salesFiguresAge(fetched, fetched.addSecs(3 * 3600 + 1200)), "3h ago");
}
