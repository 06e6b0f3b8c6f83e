/*
 * Drives the sales-by-channel provider on one device against a fake online store with four orders
 * over two days, and checks the split by channel, the costs and the cache. The fixture writes the
 * products cache and the orders before the device starts, then saves the bar's identity, since the
 * expected costs depend on them. The later tests drop that device, arrange the box or a fault, and
 * start another.
 */
#include "providers/sales/sales_device.h"

#include "models/accounting_config.h"
#include "models/stored_fields.h"
#include "providers/accounting_config_provider.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "providers/sales/sales_history_provider.h"
#include "services/online_store/catalogue_cache.h"

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;
using Keys = SalesByChannelNotifier;

namespace {

QJsonObject onlineStore() { return QJsonObject{{"channelDefinition", QJsonObject{{"handle", "online_store"}}}}; }
// Orders with this channel are told apart by their tags: `bar-tab` counts under `barTab` and
// `pos-sale` under `posSale`.
QJsonObject thisApp() { return QJsonObject{{"app", QJsonObject{{"title", "Ravelin"}}}}; }

// A shop gin with a unit cost, a shop rum without one, and the configured bar's house
// gin, sold on 3 and 4 June 2026; the catalogue cache holds them.
struct ChannelDevice : SalesDevice {
    // The order of these members matters: each product is added first, and its variant is then
    // looked up by the id that returned.
    QString gin = shopify.addProduct("Kestrel Gin", {"30.00"});
    QString rum = shopify.addProduct("Harbour Rum", {"14.40"});
    QString house = shopify.addProduct("Copper Still house gin", {"5.20"});
    QString ginVariant = shopify.product(gin).variantIds[0];
    QString rumVariant = shopify.product(rum).variantIds[0];
    QString houseVariant = shopify.product(house).variantIds[0];

    void SetUp() override
    {
        SalesDevice::SetUp();
        struct Sold {
            QString variantId;
            const char* title;
            const char* price;
            std::optional<double> unitCost;
        };
        const Sold sold[] = {{ginVariant, "Kestrel Gin", "30.00", 2.50}, {rumVariant, "Harbour Rum", "14.40", std::nullopt},
            {houseVariant, "Copper Still house gin", "5.20", std::nullopt}};
        Catalogue catalogue;
        for (const Sold& s : sold) {
            ShopifyProduct p;
            // This id is made up. The order lines name variants, so the variant's id is the one
            // that has to match the store's.
            p.id = s.variantId + "-product";
            p.title = s.title;
            ProductVariant v;
            v.id = s.variantId;
            v.price = s.price;
            v.unitCost = s.unitCost;
            p.variants.append(v);
            catalogue.append(makeProductRecord(p));
        }
        await(CatalogueCache(boxes.box("products_cache")).write(catalogue));
        // The totals agree with the lines (30.00 + 14.40, and 2 x 5.20 in the next order), except
        // in the third order, which charges nothing for three gins.
        order("2026-06-03T10:00:00Z", "44.40", {line(ginVariant, 1, "30.00"), line(rumVariant, 1, "14.40")}, {}, onlineStore());
        order("2026-06-03T12:00:00Z", "10.40", {line(houseVariant, 2, "5.20")}, {"bar-tab"}, thisApp());
        order("2026-06-03T13:00:00Z", "0.00", {line(ginVariant, 3, "30.00")}, {"pos-sale"}, thisApp());
        order("2026-06-04T10:00:00Z", "5.00", {line(QString(), 1, "5.00")}, {"pos-sale"}, thisApp());
        startDevice();
        signIn();
        AccountingConfig settings;
        // The house gin's title begins with this name, and the first test expects it costed at
        // 2.00 a unit, not from its price.
        settings.barIdentity = {"Copper Still", "still"};
        await(container->notifier(accountingConfigProvider).save(settings));
    }

    // An empty variant id makes a custom item, with no product behind it. The other lines share
    // one title, so a line's title tells no product from another.
    static fakes::FakeShopifyStore::OrderLine line(const QString& variantId, qint64 quantity, const QString& price)
    {
        fakes::FakeShopifyStore::OrderLine l;
        l.title = variantId.isEmpty() ? QStringLiteral("Custom item") : QStringLiteral("Bottle");
        l.variantId = variantId;
        l.quantity = quantity;
        l.price = price;
        return l;
    }

    // The reference belongs to the running container, so ask again after a restart.
    const state::AsyncValue<ChannelHistory>& channels() { return settled(salesByChannelProvider); }
    ChannelHistory keptDays() { return decodeDailyChannelSales(box().get(Keys::kDataKey).toString().toUtf8()); }
};

} // namespace

TEST_F(ChannelDevice, EachDaySplitsByChannelWithItsCostsAndTheMonthsAddUp)
{
    // Entries of other figures in the same box, which must come through the save untouched.
    box().put("stripe_takings_data", "{\"2026-06-01T00:00:00.000\":1}");
    box().put(SalesHistoryNotifier::kDataKey, "{}");
    const auto& state = channels();
    ASSERT_TRUE(state.isData()) << state.error().toStdString();
    DailyChannelSales june3;
    june3.online = 44.40;
    june3.barTab = 10.40;
    // The order charged at 0.00 adds its three gins here and not to the costed units, which are 1
    // gin, 1 rum and 2 house gins.
    june3.appZeroedUnits = 3;
    june3.cogs = 2.50 + 10.00 + 2 * 2.00; // the gin's cost, the rum from its price, the bar's by the shot
    june3.cogsEstimated = 10.00 + 4.00;
    june3.costedUnits = 4;
    // The lines without VAT: £25.00, £12.00, £8.67 and the zero order's three gins at £75.00.
    june3.revenueExVat = 120.67;
    DailyChannelSales june4;
    june4.posSale = 5.00;
    june4.customSaleRevenue = 5.00;
    june4.customSaleOrders = 1;
    // A line without a variant has no cost to find, so `cogs` stays 0. Its revenue still counts:
    // 5.00 / 1.2 = 4.17.
    june4.uncostedUnits = 1;
    june4.revenueExVat = 4.17;
    const ChannelHistory expected{{localDay(2026, 6, 3), june3}, {localDay(2026, 6, 4), june4}};
    EXPECT_EQ(*state.valueOrNull(), expected);
    // Windows open on the first of a month, so 24 months back from 10 June 2026 makes 25 of them,
    // June 2024 to June 2026.
    EXPECT_EQ(windowStarts("GetOrdersByChannel"), monthsFrom(QDate(2024, 6, 10))) << "a first fetch reads 24 months";

    EXPECT_EQ(keptDays(), expected);
    EXPECT_EQ(box().get(Keys::kCachedAtKey).toString(), "2026-06-10T12:00:00.000");
    EXPECT_EQ(box().get(Keys::kStoreUrlKey).toString(), shopify.domain());
    EXPECT_EQ(box().get("stripe_takings_data").toString(), "{\"2026-06-01T00:00:00.000\":1}");
    EXPECT_EQ(box().get(SalesHistoryNotifier::kDataKey).toString(), "{}");

    const auto months = container->read(salesByChannelByMonthProvider);
    ASSERT_EQ(months.keys(), QStringList{"2026-06"});
    const DailyChannelSales june = months.value("2026-06");
    EXPECT_EQ(june.online, 44.40);
    EXPECT_EQ(june.posSale, 5.00);
    EXPECT_EQ(june.costedUnits, 4);
    EXPECT_EQ(june.uncostedUnits, 1);
    EXPECT_EQ(june.cogs, 16.50);
}

TEST_F(ChannelDevice, ARefreshReplacesTheFetchedDaysWholeAndKeepsTheOthers)
{
    DailyChannelSales old;
    // Adding instead of replacing would give 99 + 44.40 = 143.40 online and 3 + 4 = 7 costed
    // units.
    old.online = 99;
    old.cogs = 12;
    old.costedUnits = 3;
    DailyChannelSales earlier;
    earlier.shopifyPos = 7;
    // SetUp left a device running. It goes before the box is changed, so that the next one starts
    // from this cache.
    container.reset();
    box().put(Keys::kDataKey, QString::fromUtf8(encodeDailyChannelSales({{localDay(2026, 6, 3), old}, {localDay(2026, 4, 2), earlier}})));
    box().put(Keys::kCachedAtKey, stored::isoText(now.addSecs(-3600)));
    box().put(Keys::kStoreUrlKey, shopify.domain());
    startDevice();
    EXPECT_EQ(channels().valueOrNull()->value(localDay(2026, 6, 3)), old) << "a cache under a day old is used";
    EXPECT_TRUE(shopify.operations().isEmpty());

    await(container->notifier(salesByChannelProvider).refresh());
    const ChannelHistory& days = *channels().valueOrNull();
    // The refresh reads although the cache is an hour old. It goes back into May but not April,
    // which leaves 2 April outside.
    EXPECT_EQ(windowStarts("GetOrdersByChannel"), (QStringList{"2026-05-01", "2026-06-01"}));
    EXPECT_EQ(days.value(localDay(2026, 6, 3)).online, 44.40);
    EXPECT_EQ(days.value(localDay(2026, 6, 3)).costedUnits, 4) << "the kept record is replaced, not added to";
    EXPECT_EQ(days.value(localDay(2026, 6, 3)).revenueExVat, 120.67)
        << "a day kept without its lines' revenue ex VAT is mended when its month is read again";
    EXPECT_EQ(days.value(localDay(2026, 4, 2)), earlier);
    EXPECT_EQ(keptDays().value(localDay(2026, 4, 2)), earlier) << "a month not read again is kept as it was";
    EXPECT_EQ(container->read(salesByChannelByMonthProvider).value("2026-04").shopifyPos, 7);
}

TEST_F(ChannelDevice, AFailedReadIsAnErrorAndAFailedSaveKeepsTheFetchedDays)
{
    container.reset();
    // Four throttled replies use up four tries, with the three waits checked below between them.
    // The faults are then spent, so the later refresh succeeds.
    shopify.inject({.kind = Fault::Kind::Throttled, .match = "GetOrdersByChannel", .times = 4});
    startDevice();
    EXPECT_TRUE(channels().hasError());
    EXPECT_TRUE(container->read(salesByChannelByMonthProvider).isEmpty());
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{2000, 4000, 8000}));
    EXPECT_FALSE(box().contains(Keys::kDataKey));

    // Only the write of this key fails; the fetch itself is unharmed.
    refuseWrites(Keys::kDataKey);
    await(container->notifier(salesByChannelProvider).refresh());
    ASSERT_TRUE(channels().isData()) << channels().error().toStdString();
    EXPECT_EQ(channels().valueOrNull()->size(), 2) << "the fetched days are held though they could not be kept";
    EXPECT_FALSE(box().contains(Keys::kDataKey));
    EXPECT_TRUE(platform::CrashLog::read().value_or(QString()).contains("sales-by-channel-cache"));
}
