/*
 * Checks the units sold per variant over a number of days, and whether they come from the device's
 * box or from the fake shop's orders. A test fills the box and the shop first and then starts the
 * device, because the figures are loaded on first read; settled() makes that read and waits for
 * it. Results reach the box through a separate writer, so flushBox() has to come before looking at
 * what was written. The clock is set to a fixed time, which gives cache ages and window starts
 * known values.
 */
#include "models/stored_fields.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/ordered_box_writer.h"
#include "providers/stock/overstock_sales_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;
using SalesKeys = OverstockSalesNotifier;

namespace {

// One device with the box "overstock_sales" open, its clock at 10 June 2026 noon, reading
// the fake online store, whose catalogue cache holds one variant with the SKU "GIN-70".
struct OverstockSalesDevice : SignedInStore, ShopifyStandIn {
    fakes::FakeShopifyStore& shopify = ShopifyStandIn::store;
    QString shop = shopify.addLocation("Shop");
    // The client handed to the device. A test sets it to null before startDevice() to have no
    // online store.
    std::shared_ptr<ShopifyClient> connected = client;
    Catalogue catalogue;
    QString gin;
    QString rum;
    QString vodka;

    void SetUp() override
    {
        SignedInStore::SetUp();
        now = QDateTime(QDate(2026, 6, 10), QTime(12, 0));
        shopify.setBudget(1e7, 1e6);
        // Opened here and not in startDevice(), so that a test can put cached figures in the box
        // before any container exists.
        await(boxes.open(SalesKeys::kBox));
        const auto variantOf = [this](const QString& title) {
            return shopify.product(shopify.addProduct(title)).variantIds.first();
        };
        gin = variantOf("Gin");
        rum = variantOf("Rum");
        vodka = variantOf("Vodka");
        // Gin alone has a SKU and is in the catalogue below, so sales of rum and vodka can be
        // matched by variant id only.
        shopify.variant(gin).sku = "GIN-70";
        ShopifyProduct product;
        product.id = "gid://shopify/Product/1";
        product.title = "Gin";
        ProductVariant current;
        current.id = gin;
        current.sku = QString("GIN-70");
        product.variants.append(current);
        catalogue.append(makeProductRecord(product));
    }

    // The overrides read connected and catalogue from the fixture when the providers are built, so
    // both must be set before the first read.
    void startDevice()
    {
        using ClientFactory = std::function<std::shared_ptr<ShopifyClient>(state::Ref&)>;
        using CatalogueFactory = std::function<state::AsyncValue<Catalogue>(state::Ref&)>;
        start({state::overrideProvider(shopifyClientProvider, ClientFactory([this](state::Ref&) { return connected; })),
            state::overrideProvider(allProductsCachedProvider,
                CatalogueFactory([this](state::Ref&) { return state::AsyncValue<Catalogue>::data(catalogue); }))});
    }

    platform::Box box() { return boxes.box(SalesKeys::kBox); }

    // Data and time are kept for each window, but the store address is one key for all of them: a
    // second keep() replaces the address for every window, and nullopt removes it.
    void keep(int window, const QString& json, const QDateTime& at, std::optional<QString> storeUrl)
    {
        box().put(SalesKeys::kDataPrefix + QString::number(window), json);
        box().put(SalesKeys::kCachedAtPrefix + QString::number(window), stored::isoText(at));
        if (storeUrl)
            box().put(SalesKeys::kStoreUrl, *storeUrl);
        else
            box().remove(SalesKeys::kStoreUrl);
    }

    void sell(const QString& createdAt, QList<fakes::FakeShopifyStore::OrderLine> lines, bool cancelled = false)
    {
        fakes::FakeShopifyStore::Order o;
        o.createdAt = createdAt;
        o.lines = std::move(lines);
        o.cancelled = cancelled;
        shopify.addOrder(o, shop);
    }

    static fakes::FakeShopifyStore::OrderLine line(const QString& variantId, qint64 quantity, const QString& sku = {})
    {
        fakes::FakeShopifyStore::OrderLine l;
        l.title = "Bottle";
        l.variantId = variantId;
        l.quantity = quantity;
        l.sku = sku;
        return l;
    }

    OverstockSalesNotifier& window(int days) { return container->notifier(overstockSalesProvider(days)); }

    // The read starts the loading, and an error counts as settled too. The reference returned
    // belongs to the notifier and is not valid once the container is reset.
    const state::AsyncValue<SoldUnits>& settled(int days)
    {
        container->read(overstockSalesProvider(days));
        EXPECT_TRUE(processUntil([&] { return !container->read(overstockSalesProvider(days)).isLoading(); }, 60'000));
        return window(days).state();
    }

    void flushBox() { container->read(overstockSalesBoxWriterProvider)->waitForDone(); }
};

} // namespace

TEST_F(OverstockSalesDevice, TheCacheServesFor12HoursForItsOwnStore)
{
    sell("2026-06-01T10:00:00Z", {line(gin, 2)});
    const QString here = shopify.domain();
    struct Case {
        const char* name;
        QDateTime cachedAt;
        std::optional<QString> storeUrl;
        bool fetches;
    };
    // The limit itself is already too old: 12 * 60 - 1 = 719 minutes is served, while 12 * 3600
    // seconds is fetched again. Age alone is not enough, as a cache made just now is refused when
    // its store address differs or is missing.
    const Case cases[] = {
        {"11 h 59 min old", now.addSecs(-(12 * 60 - 1) * 60), here, false},
        {"12 h old", now.addSecs(-12 * 3600), here, true},
        {"of another store", now, QString("other.myshopify.com"), true},
        {"without a store address", now, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A notifier that has loaded would keep showing the last case's figures, so each case
        // needs a new container.
        container.reset();
        box().clear();
        shopify.clearLog();
        // The cached variant is not among the shop's, so the result tells its source: 3 of the old
        // one is the cache, 2 of gin is the orders.
        keep(90, R"({"gid://shopify/ProductVariant/old": 3.0})", c.cachedAt, c.storeUrl);
        startDevice();
        const state::AsyncValue<SoldUnits>& value = settled(90);
        ASSERT_TRUE(value.isData()) << value.error().toStdString();
        if (c.fetches) {
            EXPECT_EQ(*value.value(), (SoldUnits{{gin, 2}}));
            EXPECT_GT(count("GetOrderLines"), 0);
            flushBox();
            EXPECT_EQ(box().get(SalesKeys::kStoreUrl).toString(), here);
            // A fetch stamps the entry with the current time, which starts its 12 hours afresh.
            EXPECT_EQ(box().get("cached_at_90").toString(), stored::isoText(now));
        } else {
            // A stored 3.0 reads as the whole 3.
            EXPECT_EQ(*value.value(), (SoldUnits{{"gid://shopify/ProductVariant/old", 3}}));
            EXPECT_EQ(count("GetOrderLines"), 0);
        }
    }
}

TEST_F(OverstockSalesDevice, EveryPageOfTheWindowCountsByVariantAndSkuLeavingOutCancelledOrders)
{
    const QString current = gin;
    const QString other = rum;
    // 30 orders of one unit each, more than three pages of the lean read.
    for (int i = 0; i < 30; ++i)
        sell(QStringLiteral("2026-05-%1T10:00:00Z").arg(i + 1, 2, 10, QLatin1Char('0')), {line(other, 1)});
    // Sold under a variant since deleted and made again with the same SKU: 4 units, read
    // without a variant id.
    sell("2026-05-02T11:00:00Z", {line("gid://shopify/ProductVariant/deleted", 4, "GIN-70")});
    sell("2026-05-03T11:00:00Z", {line(current, 1)});
    // A cancelled order sold nothing; one before the window is not read.
    sell("2026-05-04T11:00:00Z", {line(current, 50)}, true);
    sell("2026-03-01T11:00:00Z", {line(other, 7)});
    startDevice();
    const state::AsyncValue<SoldUnits>& value = settled(90);
    ASSERT_TRUE(value.isData()) << value.error().toStdString();
    // The SKU's 5 (4 + 1) stand for the current variant's own 1.
    EXPECT_EQ(*value.value(), (SoldUnits{{current, 5}, {other, 30}}));
    // The window holds 32 orders that were not cancelled, so at least four reads are needed;
    // stopping early would also lose some of rum's 30.
    EXPECT_GE(count("GetOrderLines"), 4);
    // 10 June less 90 days is 12 March, which leaves out the order of 1 March. The query itself
    // drops cancelled orders.
    EXPECT_EQ(lastVariables("GetOrderLines").value("query").toString(), "created_at:>2026-03-12 -status:cancelled");

    // A variant whose own count is above its SKU's keeps it.
    SoldTally tally;
    // The larger count wins, 9 by id against 4 by SKU. Adding them would give 13 here, and would
    // have given 6 for gin above.
    tally.byVariantId = {{current, 9}};
    tally.bySku = {{"GIN-70", 4}};
    EXPECT_EQ(soldUnitsOf(tally, catalogue), (SoldUnits{{current, 9}}));
}

TEST_F(OverstockSalesDevice, WindowsKeepTheirOwnCacheAndRefreshOneAtATime)
{
    const QString here = shopify.domain();
    keep(90, R"({"a": 1})", now.addSecs(-3600), here);
    keep(180, R"({"b": 2})", now.addSecs(-3600), here);
    sell("2026-06-01T10:00:00Z", {line(vodka, 5)});
    startDevice();
    EXPECT_EQ(*settled(90).value(), (SoldUnits{{"a", 1}}));
    EXPECT_EQ(*settled(180).value(), (SoldUnits{{"b", 2}}));
    EXPECT_EQ(count("GetOrderLines"), 0);

    // A refresh reads the orders although the cache is only an hour old.
    await(window(180).refresh());
    EXPECT_EQ(*window(180).state().value(), (SoldUnits{{vodka, 5}}));
    flushBox();
    // Refreshing 180 days must leave the other window's data and time alone; a newer time on old
    // figures would make them serve longer than they should.
    EXPECT_EQ(box().get("data_90").toString(), R"({"a": 1})");
    EXPECT_EQ(box().get("cached_at_90").toString(), stored::isoText(now.addSecs(-3600)));
    EXPECT_EQ(box().get("cached_at_180").toString(), stored::isoText(now));
    EXPECT_EQ(*window(90).state().value(), (SoldUnits{{"a", 1}}));
}

TEST_F(OverstockSalesDevice, AFailedReadIsTheErrorAndRefreshReadsAgain)
{
    sell("2026-06-01T10:00:00Z", {line(vodka, 5)});
    // The fault meets the first read only, so the refresh below gets through without its being
    // lifted.
    shopify.inject({.kind = Fault::Kind::GraphqlErrors, .match = "GetOrderLines", .messages = {"Internal error"}});
    startDevice();
    // Nothing is cached for 365 days, so there are no older counts to show in place of the error.
    const state::AsyncValue<SoldUnits>& failed = settled(365);
    ASSERT_TRUE(failed.hasError());
    EXPECT_TRUE(failed.error().contains("Internal error")) << failed.error().toStdString();

    await(window(365).refresh());
    ASSERT_TRUE(window(365).state().isData());
    EXPECT_EQ(*window(365).state().value(), (SoldUnits{{vodka, 5}}));
}

TEST_F(OverstockSalesDevice, WithoutAnOnlineStoreTheStaleCountsStand)
{
    // Three days is well past the 12 hours, but with no client there is nothing newer to put in
    // its place.
    keep(90, R"({"a": 4})", now.addDays(-3), QString());
    connected = nullptr;
    startDevice();
    EXPECT_EQ(*settled(90).value(), (SoldUnits{{"a", 4}}));
    await(window(90).refresh());
    EXPECT_EQ(*window(90).state().value(), (SoldUnits{{"a", 4}}));
    // Nothing kept and nothing to read: every variant unsold.
    EXPECT_TRUE(settled(180).value()->isEmpty());
    flushBox();
    // The empty result must not be stored, or it would later pass for a fresh reading of no sales.
    EXPECT_FALSE(box().contains("data_180"));

    // Undecodable data is no cache.
    container.reset();
    // Dated now, so the age cannot be what rules this entry out.
    keep(90, "{not json", now, QString());
    startDevice();
    EXPECT_TRUE(settled(90).value()->isEmpty());
}
