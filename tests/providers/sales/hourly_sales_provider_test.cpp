/*
 * Tests the hourly sales figures from the cache in its box, through the read from the store, to
 * the profiles by hour. When the device starts, a cache less than a day old that is not marked as
 * another store's is served without a request; otherwise whole months are read from the store,
 * merged with older kept sales where the cache is this store's, and written back. Tests fill the
 * box before starting the device, since that is when the choice is made. The last test changes
 * channel and window and reads the derived figures again.
 */
#include "providers/sales/sales_device.h"

#include "models/stored_fields.h"
#include "providers/sales/hourly_sales_provider.h"
#include "utils/sales/hourly_sales_cache.h"

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;
using HourlyKeys = HourlySalesNotifier;

namespace {

// The store's orders from July 2024 to June 2026 through each channel; the device's
// clock at 10 June 2026 noon.
struct HourlySalesDevice : SalesDevice {
    // The sales the store should yield, in order of time: 0 is 1 July 2024, 1 the online sale of 5
    // March 2026, 2 the bar tab of 12 March and 3 the sale of 9 June. Tests pick them by these
    // positions.
    QList<HourlySale> expected;

    void SetUp() override
    {
        SalesDevice::SetUp();
        // The box is opened here because tests write to it before any device is started.
        await(boxes.open(HourlyKeys::kBox));
        sell("2024-07-01T10:00:00Z", "5.00", {}, QJsonObject{{"channelDefinition", QJsonObject{{"handle", "point_of_sale"}}}}, false);
        sell("2026-03-05T10:00:00Z", "50.00", {}, QJsonObject{{"channelDefinition", QJsonObject{{"handle", "online_store"}}}}, true);
        sell("2026-03-12T10:00:00Z", "20.00", {"bar-tab"}, {}, false);
        order("2026-04-01T10:00:00Z", "0.00"); // a zero total is no sale
        sell("2026-06-09T15:00:00Z", "10.00", {}, {}, false);
    }

    // Puts the order in the store and notes the sale expected from it, with the amount in pounds:
    // "5.00" is 500 pence and becomes 5.0. The caller states whether it counts as online, so the
    // expectation does not rest on the code under test.
    void sell(const QString& at, const QString& total, QStringList tags, QJsonObject channel, bool online)
    {
        order(at, total, {}, tags, channel);
        expected.append({double(penceOf(total)) / 100, QDateTime::fromString(at, Qt::ISODate), online});
    }

    platform::Box hourBox() { return boxes.box(HourlyKeys::kBox); }

    // Writes a cache as the device would have left it. Without a store address that key is not
    // touched, so the box must be cleared first if the key is to be absent.
    void keep(const QList<HourlySale>& sales, const QDateTime& cachedAt, std::optional<QString> storeUrl)
    {
        hourBox().put(HourlyKeys::kSalesKey, QString::fromUtf8(encodeHourlySales(sales)));
        hourBox().put(HourlyKeys::kCachedAtKey, stored::isoText(cachedAt));
        if (storeUrl)
            hourBox().put(HourlyKeys::kStoreUrlKey, *storeUrl);
    }

    QList<HourlySale> kept() { return decodeHourlySales(hourBox().get(HourlyKeys::kSalesKey).toString().toUtf8()); }

    // Waits until loading is over, which a failed read also ends, so callers check for data or an
    // error themselves. The reference is to the notifier's state and is good only while the
    // container lives.
    const state::AsyncValue<QList<HourlySale>>& sales()
    {
        EXPECT_TRUE(processUntil([&] { return !container->read(hourlySalesProvider).isLoading(); }, 60'000));
        return container->notifier(hourlySalesProvider).state();
    }
};

HourlySale hourlySaleAt(const char* at, double amount) { return {amount, QDateTime::fromString(QLatin1String(at), Qt::ISODate), false}; }

} // namespace

TEST_F(HourlySalesDevice, TheCacheServesADayThenTheStoreIsReadFromTheMonthOfAWeekBeforeItsNewestSale)
{
    const QString here = shopify.domain();
    const QList<HourlySale> old{hourlySaleAt("2024-01-02T12:00:00Z", 7), hourlySaleAt("2026-03-05T10:00:00Z", 50)};
    struct Case {
        // The arranging and the expected value are functions because each case must fill the box
        // after it has been cleared, not when the table is built.
        const char* name;
        std::function<void()> arrange;
        QStringList windows; // none: no request
        std::function<QList<HourlySale>()> value;
    };
    // A sale the store does not know. Its date makes it the newest in the cache, and it has to
    // vanish once its month is read again.
    const QList<HourlySale> latest{hourlySaleAt("2026-03-10T09:00:00Z", 3)};
    // Where nothing kept can be used, reading starts two years back at the first of the month:
    // from 10 June 2026 that is 1 June 2024, early enough for the sale of 1 July 2024.
    const Case cases[] = {
        {"23 h 59 min old", [&] { keep(old, now.addSecs(-(24 * 60 - 1) * 60), here); }, {}, [&] { return old; }},
        {"written later than now", [&] { keep(old, now.addSecs(3600), here); }, {}, [&] { return old; }},
        {"no stored address: any store's", [&] { keep(old, now, std::nullopt); }, {}, [&] { return old; }},
        {"24 h old, newest sale 10 March: from 1 March 00:00 UTC, each sale once",
            [&] { keep(QList<HourlySale>{old[0], old[1], latest[0]}, now.addSecs(-24 * 3600), here); },
            monthsFrom(QDate(2026, 3, 1)),
            [&] {
                // A week before 10 March is 3 March, so reading starts on 1 March. The kept sale
                // of January 2024 is older and stays; the kept ones of 5 and 10 March give way to
                // what the store returns. The store's sale of July 2024 lies before the range and
                // is not fetched.
                QList<HourlySale> v{old[0]};
                v.append(expected.mid(1));
                return v;
            }},
        {"another store's cache: two years from the store", [&] { keep(old, now, "other.myshopify.com"); },
            monthsFrom(QDate(2024, 6, 1)), [&] { return expected; }},
        {"no cache", [] {}, monthsFrom(QDate(2024, 6, 1)), [&] { return expected; }},
        {"a cache that does not read", [&] { hourBox().put(HourlyKeys::kSalesKey, "[{]"); hourBox().put(HourlyKeys::kCachedAtKey, stored::isoText(now)); },
            monthsFrom(QDate(2024, 6, 1)), [&] { return expected; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's device goes before the box is cleared, so that it cannot write into
        // the next case's cache.
        container.reset();
        hourBox().clear();
        shopify.clearLog();
        c.arrange();
        startDevice();
        const auto& state = sales();
        ASSERT_TRUE(state.isData()) << state.error().toStdString();
        EXPECT_EQ(*state.valueOrNull(), c.value());
        EXPECT_EQ(windowStarts("GetSalesForHourly"), c.windows);
        // A case served from the cache ends here, as there is no rewrite to check.
        if (c.windows.isEmpty())
            continue;
        ASSERT_TRUE(processUntil([&] { return hourBox().get(HourlyKeys::kCachedAtKey).toString() == stored::isoText(now); }, 30'000));
        EXPECT_EQ(kept(), c.value());
        EXPECT_EQ(hourBox().get(HourlyKeys::kStoreUrlKey).toString(), here);
    }
}

TEST_F(HourlySalesDevice, WithoutAStoreAnOldCacheIsShownAsItIsAndAFailedReadKeepsTheCache)
{
    const QList<HourlySale> old{hourlySaleAt("2025-01-02T12:00:00Z", 7)};
    // Thirty days old and from another store: with a store at hand either would cause a new read.
    keep(old, now.addDays(-30), "other.myshopify.com");
    api = nullptr;
    startDevice();
    EXPECT_EQ(*sales().valueOrNull(), old);
    EXPECT_EQ(hourBox().get(HourlyKeys::kCachedAtKey).toString(), stored::isoText(now.addDays(-30))) << "not rewritten";
    container.reset();
    hourBox().clear();
    startDevice();
    // With neither store nor cache the result is an empty list and not an error.
    EXPECT_EQ(*sales().valueOrNull(), QList<HourlySale>());

    container.reset();
    api = std::make_shared<ShopifySalesApi>(client);
    keep(old, now.addDays(-2), shopify.domain());
    // The stored text is kept as it is, so that even a rewrite with the same sales in another form
    // would be noticed.
    const QVariant text = hourBox().get(HourlyKeys::kSalesKey);
    shopify.inject({.kind = Fault::Kind::HttpStatus, .match = "GetSalesForHourly", .status = 500});
    startDevice();
    EXPECT_TRUE(sales().hasError());
    EXPECT_TRUE(container->read(hourlySalesInWindowProvider).isEmpty()) << "the figures see no sales";
    EXPECT_EQ(hourBox().get(HourlyKeys::kSalesKey), text);

    // Tried again once the store answers: the sales come.
    shopify.clearFaults();
    container->invalidate(hourlySalesProvider);
    const auto& again = sales();
    ASSERT_TRUE(again.isData()) << again.error().toStdString();
    // A week before 2 January 2025 is 26 December, hence the start in December. The sale of July
    // 2024 is earlier than that and is not in the result.
    EXPECT_EQ(*again.valueOrNull(), expected.mid(1)) << "read from December 2024, which the kept 2 January sale is replaced by";
}

TEST_F(HourlySalesDevice, TheFiguresFollowTheWindowChannelAndShopHours)
{
    startDevice();
    // The figures below are read without waiting, so the sales have to be there first.
    ASSERT_TRUE(sales().isData());
    // Last 90 days: from 12 March 00:00 local, so the bar tab and the till sale.
    EXPECT_EQ(container->read(hourlySalesInWindowProvider), (QList<HourlySale>{expected[2], expected[3]}));
    const WindowShape shape = container->read(hourWindowShapeProvider);
    // Both ends count: 20 days of March from the 12th, 30 of April, 31 of May and 10 of June make
    // 91.
    EXPECT_EQ(shape.days, 91);
    // The list is indexed by local hour and starts out on the shop's own sales. Amounts are in
    // pence here, so the 20.00 tab shows as 2000.
    const QList<HourStat> shop = container->read(hourlyProfileProvider);
    EXPECT_EQ(shop[10], (HourStat{10, 2000, 1, 91})) << "12 March is still winter time";
    EXPECT_EQ(shop[16], (HourStat{16, 1000, 1, 91})) << "9 June 15:00 UTC is 4pm in summer";
    container->notifier(hourChannelProvider).set(HourChannel::online);
    EXPECT_EQ(container->read(hourlyProfileProvider)[16].count, 0);
    // The channel is still online, so the wider window adds the sale of 5 March but not the bar
    // tab, which falls in the same hour.
    container->notifier(hourWindowProvider).set(HourWindow::everything);
    EXPECT_EQ(container->read(hourlyProfileProvider)[10].count, 1) << "the online checkout on 5 March";
    EXPECT_EQ(container->read(hourlyProfileByWeekdayProvider).size(), 7);
    EXPECT_EQ(container->read(openWindowForProvider(7)), (OpenWindow{1020, false, 540}));
}
