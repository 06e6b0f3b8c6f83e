/*
 * Drives the catalogue from the store to the screen and the cache against a local fake store.
 * Pages come through the client, the notifier shows them as they arrive, and a finished download
 * is written to a box that a restart reads. The fixture keeps the folder, preferences and client
 * while start() rebuilds the box store and the container, so a test can tell what was stored from
 * what was merely in memory. Local changes patch the shown list first and reach the cache later,
 * which is why checks on the cache wait.
 */
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/preferences.h"
#include "providers/config_provider.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/platform_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_fixture.h"

#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

struct CatalogueFixture : ravelin::test::ShopifyFixture {
    // The store's budget refills on a clock this much faster than real time, and the
    // client's waits are shortened by the same factor, so throttling that would take
    // minutes plays out in moments.
    double clockScale = 1000;
    // Declared before the members that use the folder: the preferences take a path in it as they
    // are initialised, and members are destroyed in reverse order, so the box store and the
    // container go before the folder is removed.
    QTemporaryDir home;
    std::unique_ptr<platform::BoxStore> boxes;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(home.filePath("prefs.ini"));
    // Declared after the box store because it is given a bare pointer to it, and so has to be
    // destroyed first.
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<ShopifyClient> connected;
    QString shop;
    QString bar;

    CatalogueFixture()
    {
        store.setClockScale(clockScale);
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            sleeps.push_back(d);
            // The full wait has been recorded above; the real one is a thousandth of it plus a
            // millisecond, so 2000 ms becomes 3 ms. The extra millisecond keeps waits under a
            // second from rounding down to nothing.
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(d.count() / clockScale) + 1));
        };
        connected = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
        shop = store.addLocation("Shop");
        bar = store.addLocation("Bar");
        start();
    }

    // Stands for a restart of the program: a new box store on the same folder and a new container,
    // with the preferences and the client carried over. Given false, the client provider yields
    // null, as it does when no store is connected.
    void start(bool withStore = true)
    {
        // The old container holds a bare pointer to the box store replaced on the next line, so it
        // has to go first.
        container.reset();
        boxes = std::make_unique<platform::BoxStore>();
        boxes->init(home.path());
        // The box is open before the container exists, so no provider can ask for it too early.
        await(boxes->open("products_cache"));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(boxStoreProvider, boxes.get()),
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(shopifyClientProvider, withStore ? connected : nullptr),
        });
    }

    // Adds a product with one variant at 20.00, stocked at both locations. The defaults of three
    // in the shop and one at the bar are the starting figures that later checks count from.
    QString addProduct(const QString& title, const QStringList& tags = {}, qint64 shopStock = 3)
    {
        const QString id = store.addProduct(title, {"20.00"}, "ACTIVE", tags);
        const QString item = store.variant(store.product(id).variantIds[0]).itemId;
        store.stock(item, shop, shopStock);
        store.stock(item, bar, 1);
        return id;
    }

    ProductsNotifier& notifier() { return container->notifier(productsProvider); }
    state::AsyncValue<Catalogue> products() { return container->read(productsProvider); }
    void settle()
    {
        // The first read starts the load, and events are then processed until it ends. A load that
        // ends in an error counts as settled too, so callers check for data or an error
        // themselves. A failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(processUntil([&] { return !products().isLoading(); }));
    }
    QStringList titles(const Catalogue& list)
    {
        QStringList out;
        for (const ProductRecord& p : list)
            out.append(p->title);
        return out;
    }
    // What the box holds, read by a cache of its own.
    Catalogue cachedData() { return await(CatalogueCache(boxes->box("products_cache")).read()).all; }
    // The catalogue straight from the store through the client.
    static QCoro::Task<Catalogue> download(
        std::shared_ptr<ShopifyClient> through, std::function<void(const Catalogue&)> progress = {})
    {
        // The client and the callback are taken by value, because the coroutine may still be
        // waiting after the caller's own arguments are gone. The catalogue object lives in the
        // coroutine's frame until the list is returned.
        ShopifyCatalogueApi catalogue(std::move(through));
        co_return co_await catalogue.getProducts(std::move(progress));
    }
    // The catalogue as the store has it now, product by product.
    QList<ShopifyProduct> storeCatalogue() { return values(await(download(connected))); }
    // Copies the products out of their records, so that comparing two lists compares contents.
    // Comparing the records themselves would ask whether they are the same objects, which two
    // separate reads of one catalogue are not.
    static QList<ShopifyProduct> values(const Catalogue& list)
    {
        QList<ShopifyProduct> out;
        for (const ProductRecord& p : list)
            out.append(*p);
        return out;
    }
    template <typename P>
    Catalogue settledList(const P& provider)
    {
        EXPECT_TRUE(processUntil([&] { return !container->read(provider).isLoading(); }));
        // A provider that failed without a value gives an empty list here, so the caller's check
        // on size or contents fails instead of a null being followed.
        return container->read(provider).valueOr({});
    }
};

TEST_F(CatalogueFixture, TwoThousandProductsDownloadPageByPageThroughTheBudget)
{
    // The standard plan's 100 points a second, on a clock that moves only while the
    // client waits, so the budget runs low whatever the speed of this machine.
    store.setClockScale(0);
    store.setBudget(2000, 100);
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
        sleeps.push_back(d);
        // The wait moves the store's clock by exactly what was asked for and returns at once, so
        // the budget refills by the client's waiting and not by time passing on this machine.
        store.advanceClock(double(d.count()));
        co_return;
    };
    connected = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    for (int i = 0; i < 2000; ++i)
        addProduct(QStringLiteral("Product %1").arg(i, 4, 10, QChar('0')));
    std::vector<qsizetype> progress;
    const Catalogue all = await(download(connected, [&](const Catalogue& soFar) { progress.push_back(soFar.size()); }), 120'000);
    ASSERT_EQ(all.size(), 2000);
    EXPECT_EQ(all.first()->title, "Product 0000");
    EXPECT_EQ(all.last()->title, "Product 1999");
    EXPECT_EQ(all[1234]->variants[0].availableAt(shop), 3);
    // Division rounded up: with seven products to a page this is (2000 + 6) / 7 = 286 pages, the
    // last of them holding five.
    const qsizetype pages = (2000 + ShopifyCatalogueApi::kProductsPerPage - 1) / ShopifyCatalogueApi::kProductsPerPage;
    // Progress is reported once a page, with the list gathered so far, so the first report is one
    // page long.
    EXPECT_EQ(qsizetype(progress.size()), pages);
    EXPECT_EQ(progress.front(), ShopifyCatalogueApi::kProductsPerPage);
    // The client waits for the budget the store reports instead of being refused.
    EXPECT_EQ(store.throttledReplies(), 0);
    // Without this, the absence of refusals would also hold if the budget had never run low.
    EXPECT_FALSE(sleeps.empty());
    // One request a page means that nothing was asked for twice.
    EXPECT_EQ(count("GetProducts"), pages);
    const QJsonObject first = store.graphqlBodies().first().value("variables").toObject();
    // The first page is asked for with a null cursor.
    EXPECT_TRUE(first.value("after").isNull());
    EXPECT_EQ(first.value("query").toString(), "(status:active OR status:draft)");
}

TEST_F(CatalogueFixture, ThrottledPagesAreRetriedAfterTwoFourSixAndEightSeconds)
{
    addProduct("Kestrel Gin");
    Fault f;
    f.kind = Fault::Kind::Throttled;
    f.match = "GetProducts";
    // Four refusals are the most a page survives: the fifth request is answered, after waits of 2
    // + 4 + 6 + 8 = 20 seconds as the client counts them. On the fixture's shortened clock that is
    // about 24 ms.
    f.times = 4;
    store.inject(f);
    EXPECT_EQ(await(download(connected)).size(), 1);
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{2000, 4000, 6000, 8000}));

    sleeps.clear();
    // A fifth refusal uses up the first request and its four retries, so the error reaches the
    // caller. The sleeps were cleared first because they add up; four of them show that no wait
    // follows the last refusal.
    f.times = 5;
    store.inject(f);
    EXPECT_EQ(failureOf(download(connected)), "Throttled");
    EXPECT_EQ(sleeps.size(), 4u);
}

TEST_F(CatalogueFixture, EveryVariantComesDownHoweverManyAProductHas)
{
    // Twelve sizes take one further page of variants; forty-six take two.
    QStringList twelve;
    // The prices differ from one another, so comparing them in order shows that the follow-up page
    // is appended after the first one and that no variant is lost or repeated.
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("%1.00").arg(i));
    const QString gin = store.addProduct("Kestrel Gin", twelve);
    // The last size arrives on the follow-up page. Stocking it checks that variants fetched that
    // way bring their stock levels as well.
    const QString lastSize = store.product(gin).variantIds.last();
    store.stock(store.variant(lastSize).itemId, shop, 7);
    const QString rum = store.addProduct("Harbour Rum", QStringList(46, "30.00"));
    addProduct("Old Ben Whisky");

    const Catalogue all = await(download(client));
    ASSERT_EQ(all.size(), 3);
    ASSERT_EQ(all[0]->variants.size(), 12);
    QStringList prices;
    for (const ProductVariant& v : all[0]->variants)
        prices.append(v.price);
    EXPECT_EQ(prices, twelve);
    EXPECT_EQ(all[0]->variants.last().id, lastSize);
    EXPECT_EQ(all[0]->variants.last().availableAt(shop), 7);
    EXPECT_EQ(all[1]->variants.size(), 46);
    EXPECT_EQ(all[2]->title, "Old Ben Whisky");
    // One follow-up for the gin, two for the rum and none for the whisky with its single variant.
    EXPECT_EQ(count("GetProductVariants"), 3);
    // The rum is listed after the gin, so the last follow-up request is the rum's.
    const QJsonObject last = lastVariables("GetProductVariants");
    EXPECT_EQ(last.value("id").toString(), rum);
    EXPECT_EQ(last.value("first").toInt(), ShopifyCatalogueApi::kVariantsPerFollowUpPage);
}

TEST_F(CatalogueFixture, AListingThatWouldNotEndStopsTheDownloadWithItsReason)
{
    // Twelve variants do not fit in the product page, so this product makes the client ask for the
    // variants separately. The row about a repeated cursor of variants depends on that.
    const QString gin = store.addProduct("Kestrel Gin", QStringList(12, "20.00"));
    const auto productPage = [](const char* pageInfo, const char* nodes = "[]") {
        return QByteArray(R"({"data":{"products":{"pageInfo":)") + pageInfo + R"(,"nodes":)" + nodes + "}}}";
    };
    // The quantity is spliced in as text, because 1e300 is a valid JSON number that no 64-bit
    // integer can hold. It has to be refused with a message rather than converted.
    const auto withQuantity = [&](const char* quantity) {
        return productPage(R"({"hasNextPage":false,"endCursor":null})",
            (QByteArray(R"([{"id":"gid://shopify/Product/1","title":"Gin","variants":{"nodes":[{"id":"v",)"
                        R"("inventoryItem":{"id":"i","inventoryLevels":{"nodes":[{"location":{"id":"L","name":"Shop"},)"
                        R"("quantities":[{"name":"available","quantity":)")
                + quantity + "}]}]}}}]}}]")
                .constData());
    };
    const QString stopped = QStringLiteral("; the download stopped.");
    struct Row {
        const char* name;
        const char* operation;
        QByteArray body;
        QString message;
        // How many requests the client makes before it gives up. A repeated cursor takes two pages
        // to notice and a missing one takes one. The variants' row takes three: the product page,
        // the follow-up that gives the cursor, and the follow-up that gives it again.
        qsizetype requests;
    };
    const Row rows[] = {
        {"a repeated cursor", "GetProducts", productPage(R"({"hasNextPage":true,"endCursor":"c1"})"),
            "The online store gave the same cursor twice while listing the products" + stopped, 2},
        {"more pages without a cursor", "GetProducts", productPage(R"({"hasNextPage":true,"endCursor":null})"),
            "The online store gave no cursor to the next page while listing the products" + stopped, 1},
        {"a repeated cursor of variants", "GetProductVariants",
            R"({"data":{"product":{"variants":{"pageInfo":{"hasNextPage":true,"endCursor":"v1"},"nodes":[]}}}})",
            "The online store gave the same cursor twice while listing the variants of " + gin + stopped, 3},
        {"a quantity of 1e300", "GetProducts", withQuantity("1e300"),
            R"(Cannot read an inventory level: "quantity" is out of range)", 1},
        {"a quantity of -1e300", "GetProducts", withQuantity("-1e300"),
            R"(Cannot read an inventory level: "quantity" is out of range)", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is emptied so that the count of operations belongs to this row alone.
        store.clearLog();
        Fault page;
        page.kind = Fault::Kind::Body;
        page.match = row.operation;
        page.body = row.body;
        // More replies than a row should use up, so it is the client that ends the listing and not
        // the supply of bad pages. What is left over is cleared at the end of the row, or it would
        // answer the next one.
        page.times = 10;
        store.inject(page);
        EXPECT_EQ(failureOf(download(client)), row.message);
        EXPECT_EQ(store.operations().size(), row.requests);
        store.clearFaults();
    }
}

TEST_F(CatalogueFixture, ADroppedConnectionEndsTheDownloadAndKeepsThePreviousCache)
{
    for (int i = 0; i < 30; ++i)
        addProduct(QStringLiteral("First %1").arg(i));
    settle();
    await(notifier().downloadAll());
    ASSERT_TRUE(products().isData());
    ASSERT_EQ(products().valueOrNull()->size(), 30);
    const auto cachedAt = container->read(productsCachedAtProvider);
    ASSERT_TRUE(cachedAt.has_value());

    for (int i = 0; i < 30; ++i)
        addProduct(QStringLiteral("Second %1").arg(i));
    Fault drop;
    drop.kind = Fault::Kind::Drop;
    drop.match = "GetProducts";
    // Three pages pass and the fourth is dropped, so the failure comes after 21 of the 60
    // products.
    drop.skip = 3;
    store.inject(drop);
    // Screens fill as pages arrive; the failure keeps the pages gathered before it.
    std::vector<qsizetype> shown;
    auto watch = container->listen(productsProvider, [&](const auto&, const state::AsyncValue<Catalogue>& next) {
        // Loading and error states are passed over. The failed state also carries a list, and
        // counting it would add a fourth entry.
        if (next.isData())
            shown.push_back(next.valueOrNull()->size());
    });
    platform::CrashLog::init();
    await(notifier().downloadAll());
    EXPECT_EQ(shown, (std::vector<qsizetype>{7, 14, 21}));
    const auto failed = products();
    ASSERT_TRUE(failed.hasError());
    EXPECT_TRUE(failed.error().startsWith("Could not reach 127.0.0.1")) << failed.error().toStdString();
    // The screens that show products say why, and the log keeps it.
    const CatalogueDownloadStatus status = container->read(catalogueDownloadProvider);
    EXPECT_EQ(status.phase, CatalogueDownloadStatus::Phase::failed);
    EXPECT_EQ(status.message, CatalogueDownloadStatus::kFailedPrefix + failed.error());
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains(status.message));
    // The error state still holds the three pages, so a screen can show the products beside the
    // reason.
    EXPECT_EQ(failed.valueOrNull()->size(), 3 * ShopifyCatalogueApi::kProductsPerPage);
    // The cache still has the 30 products of the finished download: a partial list is not written
    // over a whole one.
    EXPECT_EQ(cachedData().size(), 30);
    EXPECT_EQ(container->read(productsCachedAtProvider), cachedAt);

    // The cache, not the failed download, is what a restart shows.
    start();
    settle();
    EXPECT_EQ(products().valueOrNull()->size(), 30);
    EXPECT_EQ(container->read(productsCachedAtProvider), cachedAt);

    // Started again, a download that fails while the cache is still being read shows
    // the cache with its error, and a change made then reaches the cache.
    start();
    // With nothing skipped the very first page is dropped, so this download has no products of its
    // own to show and the list has to come from the cache.
    drop.skip = 0;
    store.inject(drop);
    // This read starts the load and has to find nothing yet. A value here would mean the cache had
    // already been read, and the overlap would go untested.
    ASSERT_EQ(products().valueOrNull(), nullptr);
    await(notifier().downloadAll());
    ASSERT_TRUE(products().hasError());
    ASSERT_NE(products().valueOrNull(), nullptr);
    EXPECT_EQ(products().valueOrNull()->size(), 30);
    const QString first = products().valueOrNull()->first()->variants[0].id;
    notifier().patchVariantCosts({{first, 9.5}});
    // The cache is written after the patch returns, so the check waits for the cost to arrive
    // there.
    ASSERT_TRUE(processUntil([&] { return cachedData().first()->variants[0].unitCost == 9.5; }));
}

TEST_F(CatalogueFixture, ADownloadOvertakenByALaterOneShowsAndCachesNothing)
{
    for (int i = 0; i < 3; ++i)
        addProduct(QStringLiteral("Gin %1").arg(i));
    // The first download's first page is refused, late: after the second has ended.
    Fault late;
    late.kind = Fault::Kind::Slow;
    late.match = "GetProducts";
    late.delayMs = 1500;
    store.inject(late);
    Fault drop;
    drop.kind = Fault::Kind::Drop;
    drop.match = "GetProducts";
    // Both faults match the same request: it is held for 1500 ms and then dropped, so its failure
    // arrives long after the second download has begun.
    store.inject(drop);
    QCoro::Task<> first = notifier().downloadAll();
    // A QCoro task starts running when it is called, but its request still has to reach the store.
    // Waiting for it here makes sure that the first download takes the faults and the second one
    // gets a clean reply.
    ASSERT_TRUE(processUntil([&] { return store.operations().count("GetProducts") == 1; }));
    await(notifier().downloadAll());
    ASSERT_EQ(products().valueOrNull()->size(), 3);
    // The overtaken download ends without throwing, and the checks below show that its late
    // failure replaces neither the list, nor the status, nor the cache.
    await(std::move(first));
    EXPECT_TRUE(products().isData()) << products().error().toStdString();
    EXPECT_EQ(products().valueOrNull()->size(), 3);
    EXPECT_EQ(container->read(catalogueDownloadProvider).phase, CatalogueDownloadStatus::Phase::done);
    EXPECT_EQ(cachedData().size(), 3);
}

TEST_F(CatalogueFixture, TheBarFilterChoosesWhatTheCatalogueShows)
{
    addProduct("Kestrel Gin");
    addProduct("House Negroni", {"Bar"});
    // A bar product is known by its tag, as above, or by its title, here written with a
    // typographic apostrophe.
    addProduct("Brindle\u2019s Bar Old Fashioned");
    settle();
    await(notifier().downloadAll());
    EXPECT_EQ(titles(*products().valueOrNull()), QStringList{"Kestrel Gin"});
    EXPECT_EQ(titles(settledList(allProductsCachedProvider)), QStringList{"Kestrel Gin"});
    // The unfiltered list and the cache keep the bar's two products even while the default mode
    // hides them.
    EXPECT_EQ(settledList(allProductsUnfilteredProvider).size(), 3);
    EXPECT_EQ(settledList(barProductsProvider).size(), 2);
    EXPECT_EQ(cachedData().size(), 3);

    // No download follows a change of mode: the list is chosen again from the catalogue already
    // held, which is possible because the whole of it was kept.
    container->notifier(brindleBarModeProvider).set(BrindleBarMode::all);
    ASSERT_TRUE(processUntil([&] { return products().isData() && products().valueOrNull()->size() == 3; }));
    EXPECT_EQ(settledList(productsCachedProvider).size(), 3);
    container->notifier(brindleBarModeProvider).set(BrindleBarMode::brindleBarOnly);
    ASSERT_TRUE(processUntil([&] { return products().isData() && products().valueOrNull()->size() == 2; }));
}

TEST_F(CatalogueFixture, LocalUpdatesPatchTheListAtOnceAndTheWholeCache)
{
    const QString gin = addProduct("Kestrel Gin");
    addProduct("House Negroni", {"Bar"});
    // Neither the supplier, the validation mark nor the description is touched by the patches
    // below. They are set so that the test can tell whether a patched product keeps its other
    // fields.
    store.setMetafield(gin, "suppliers", "list.single_line_text_field", R"(["Ward"])");
    store.setMetafield(gin, "StockValidated", "boolean", "true");
    store.product(gin).descriptionHtml = "<p>Juniper</p>";
    const QString variantId = store.product(gin).variantIds[0];
    store.variant(variantId).compareAtPrice = "25.00";
    const QString itemId = store.variant(variantId).itemId;
    settle();
    await(notifier().downloadAll());
    const auto before = container->read(productsCachedAtProvider);

    // Neither entry changes anything: the zero does not count as a new cost, and the other id
    // belongs to no variant. The cache must therefore not be written, which its unchanged time
    // shows.
    notifier().patchVariantCosts({{variantId, 0}, {"other", -1}});
    // The condition cannot come true, so this merely lets events run for a while. A write wrongly
    // started by the call above would have time to show.
    processUntil([] { return false; }, 50);
    EXPECT_EQ(container->read(productsCachedAtProvider), before);

    // The absent price leaves 20.00 in place, and the true flag clears the compare-at price even
    // though 30.00 is given beside it.
    notifier().patchVariantPrices({{variantId, std::nullopt, QString("30.00"), true}});
    notifier().patchVariantCosts({{variantId, 11.5}});
    notifier().updateStockLocally(itemId, shop, 9);
    // The item has no level at this location, so the change is dropped and no level is added: two
    // remain.
    notifier().updateStockLocally(itemId, "gid://shopify/Location/none", 40);
    notifier().updateMinStockLocally(gin, 4);
    // A copy, so the later comparison with the cache uses the product as it stood after these
    // patches.
    const ShopifyProduct shown = *products().valueOrNull()->first();
    const ProductVariant& v = shown.variants[0];
    EXPECT_EQ(v.price, "20.00");
    EXPECT_FALSE(v.compareAtPrice.has_value());
    EXPECT_EQ(v.unitCost, 11.5);
    EXPECT_EQ(v.availableAt(shop), 9);
    EXPECT_EQ(v.inventoryLevels.size(), 2);
    // Setting what is available to 9 leaves the quantity on hand at 3.
    EXPECT_EQ(v.inventoryLevels[0].onHand, 3);
    EXPECT_EQ(shown.minStock, 4);
    EXPECT_EQ(shown.suppliers, "Ward");
    EXPECT_EQ(shown.stockValidated, true);
    EXPECT_EQ(shown.descriptionHtml, "<p>Juniper</p>");
    EXPECT_TRUE(v.tracked);

    // The writes finish in order: the cache ends with every change, bar product kept.
    ASSERT_TRUE(processUntil([&] {
        const Catalogue cached = cachedData();
        return cached.size() == 2 && *cached.first() == shown;
    }));
    EXPECT_NE(container->read(productsCachedAtProvider), before);
}

// Every product of `list` but those named is the same record in `before`.
void expectOnlyReplaced(const Catalogue& before, const Catalogue& list, const QStringList& replaced)
{
    // The loop below indexes both lists by the same position, so the lengths have to agree first.
    ASSERT_EQ(before.size(), list.size());
    // The comparison is of records and not of contents, and it works both ways: a named product
    // must have a new record, and the others must still share the old one. An equal copy of an
    // untouched product would fail.
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i] == before[i], !replaced.contains(list[i]->id)) << list[i]->title.toStdString();
}

const ShopifyProduct& productIn(const Catalogue& list, const QString& id)
{
    // Static, so that the reference returned when nothing is found stays valid. A reference to a
    // found product points into its record, so a caller must not keep it longer than some list
    // holds that record.
    static const ShopifyProduct none;
    for (const ProductRecord& p : list) {
        if (p->id == id)
            return *p;
    }
    ADD_FAILURE() << "no product " << id.toStdString();
    return none;
}

TEST_F(CatalogueFixture, ChangesFindTheirProductsInWhateverListIsShownAndCached)
{
    // The bar product first, so the filtered lists and the whole catalogue place
    // every other product differently; two pages of seven.
    const QString negroni = addProduct("House Negroni", {"Bar"});
    const QString gin = addProduct("Kestrel Gin");
    const QString rum = addProduct("Harbour Rum");
    for (int i = 0; i < 6; ++i)
        addProduct(QStringLiteral("Filler %1").arg(i));
    const QString ginVariant = store.product(gin).variantIds[0];
    const QString ginItem = store.variant(ginVariant).itemId;
    const QString negroniItem = store.variant(store.product(negroni).variantIds[0]).itemId;
    settle();
    await(notifier().downloadAll());
    ASSERT_TRUE(processUntil([&] { return settledList(barProductsProvider).size() == 1; }));

    const Catalogue before = *products().valueOrNull();
    const auto cachedAt = container->read(productsCachedAtProvider);
    // Ids that belong to no product change nothing: the records stay the same ones and the cache
    // is not written.
    notifier().updateStockLocally("gid://shopify/InventoryItem/none", shop, 1);
    notifier().updateMinStockLocally("gid://shopify/Product/none", 1);
    processUntil([] { return false; }, 50);
    expectOnlyReplaced(before, *products().valueOrNull(), {});
    EXPECT_EQ(container->read(productsCachedAtProvider), cachedAt);

    notifier().updateStockLocally(ginItem, shop, 5);
    notifier().updateStockLocally(negroniItem, bar, 4);
    // The negroni is hidden in this list, so the gin alone is replaced. It stands at index 1 of
    // the whole catalogue but at index 0 here, and a place taken from the wrong list would replace
    // the rum.
    expectOnlyReplaced(before, *products().valueOrNull(), {gin});
    // Many at once, worked out on the thread pool: the same records change.
    await(notifier().updateStockLocally(QList<StockLevelToSet>{{ginItem, shop, 8}, {negroniItem, bar, 6}, {ginItem, bar, 2}}));
    expectOnlyReplaced(before, *products().valueOrNull(), {gin});
    // The batch names the gin's item twice, for the shop and for the bar, and both changes have to
    // end up in the one new record.
    EXPECT_EQ(productIn(*products().valueOrNull(), gin).variants[0].availableAt(shop), 8);
    EXPECT_EQ(productIn(*products().valueOrNull(), gin).variants[0].availableAt(bar), 2);
    notifier().updateStockLocally(ginItem, shop, 5);
    notifier().updateStockLocally(negroniItem, bar, 4);
    EXPECT_EQ(productIn(*products().valueOrNull(), gin).variants[0].availableAt(shop), 5);
    // The derived lists take the cache's records where the old ones stood.
    ASSERT_TRUE(processUntil([&] {
        return productIn(settledList(barProductsProvider), negroni).variants[0].availableAt(bar) == 4;
    }));
    EXPECT_EQ(productIn(settledList(allProductsCachedProvider), gin).variants[0].availableAt(shop), 5);
    EXPECT_EQ(productIn(settledList(allProductsUnfilteredProvider), gin).variants[0].availableAt(shop), 5);

    // The store moves the gin's bottle to the rum. While the next download shows its
    // first page, a change finds the bottle there and in the cached catalogue where
    // it was; once it is done, only where it is now.
    store.product(gin).variantIds.removeAll(ginVariant);
    store.product(rum).variantIds.append(ginVariant);
    Fault slow;
    slow.kind = Fault::Kind::Slow;
    slow.match = "GetProducts";
    slow.delayMs = 400;
    // The first page is answered at once and the second after 400 ms, which leaves a gap in which
    // the change below is made during the download.
    slow.skip = 1;
    store.inject(slow);
    QCoro::Task<> download = notifier().downloadAll();
    // Six are shown of the first page's seven, because the negroni is hidden.
    ASSERT_TRUE(processUntil([&] { return products().isData() && products().valueOrNull()->size() == 6; }));
    const Catalogue page = *products().valueOrNull();
    notifier().updateStockLocally(ginItem, shop, 6);
    // On the new page the bottle already belongs to the rum, so the rum's record changes. The gin,
    // now without variants, keeps its own.
    expectOnlyReplaced(page, *products().valueOrNull(), {rum});
    EXPECT_EQ(productIn(*products().valueOrNull(), rum).variants.last().availableAt(shop), 6);
    await(std::move(download));
    const Catalogue downloaded = *products().valueOrNull();
    // Nine products less the hidden negroni.
    ASSERT_EQ(downloaded.size(), 8);
    notifier().updateStockLocally(ginItem, shop, 7);
    expectOnlyReplaced(downloaded, *products().valueOrNull(), {rum});
    EXPECT_EQ(productIn(*products().valueOrNull(), rum).variants.last().availableAt(shop), 7);
    // The gin must not get its bottle back from the change that was made while the cache still
    // placed it there.
    EXPECT_TRUE(productIn(*products().valueOrNull(), gin).variants.isEmpty());
    ASSERT_TRUE(processUntil([&] {
        return productIn(cachedData(), rum).variants.last().availableAt(shop) == 7;
    }));
    EXPECT_TRUE(productIn(cachedData(), gin).variants.isEmpty());
}

TEST_F(CatalogueFixture, ACatalogueReadBeforeAChangeIsLetGoByTheCacheAtTheNextChange)
{
    addProduct("Kestrel Gin");
    addProduct("Harbour Rum");
    CatalogueCache cache(boxes->box("products_cache"));
    await(cache.write(await(download(connected))));
    // Held in an optional so that the reader's copy can be dropped at a chosen moment, while the
    // weak pointer below watches the record without keeping it alive.
    std::optional<CachedCatalogue> read = await(cache.read());
    const std::weak_ptr<const ShopifyProduct> gin = read->all.first();
    const QString item = read->all.first()->variants[0].inventoryItemId;
    // Kept on its own past the reset and passed to both patches. A change of stock moves no
    // product between the bar's list and the other, so the places stay right, and the record has
    // to expire even while this is held.
    const std::shared_ptr<const BarFilterPositions> positions = read->barPositions;
    const auto stockChange = [&](qint64 available) {
        // Read afresh for each change so that the index matches the list it is used on. This copy
        // ends with the lambda; held any longer, it would keep the old records alive and spoil the
        // count of who holds them.
        const CachedCatalogue now = await(cache.read());
        return *updateStock(now.all, *now.index, item, shop, available);
    };

    await(cache.patch(stockChange(8), positions));
    read.reset();
    EXPECT_FALSE(gin.expired()) << "the reader's copy is not the last: the cache keeps the catalogue before the change";
    await(cache.patch(stockChange(9), positions));
    EXPECT_TRUE(gin.expired()) << "and lets it go on its worker at the next change";
    EXPECT_EQ(await(cache.read()).all.first()->variants[0].availableAt(shop), 9);
}

TEST_F(CatalogueFixture, AnUnreadableCacheFailsTheLoadUntilADownloadRewritesIt)
{
    addProduct("Kestrel Gin");
    // Nothing has read the catalogue yet, so this cut-off text is in the box before the first load
    // looks for it.
    boxes->box("products_cache").put("data", QStringLiteral("[{\"id\": "));
    settle();
    // The load reports the error instead of passing the cache off as an empty catalogue, and the
    // unfiltered list below reports one too.
    ASSERT_TRUE(products().hasError());
    EXPECT_TRUE(products().error().startsWith("The catalogue cache is not valid JSON"));
    EXPECT_TRUE(processUntil([&] { return container->read(allProductsUnfilteredProvider).hasError(); }));
    // A finished download writes the catalogue anew, after which both lists recover without a
    // restart.
    await(notifier().downloadAll());
    EXPECT_TRUE(products().isData());
    EXPECT_TRUE(processUntil([&] { return container->read(allProductsUnfilteredProvider).isData(); }));
    EXPECT_EQ(settledList(allProductsUnfilteredProvider).size(), 1);
}

TEST_F(CatalogueFixture, WithoutAStoreTheDownloadShowsNothingAndSearchShowsTheCache)
{
    addProduct("Kestrel Gin");
    settle();
    await(notifier().downloadAll());
    // The box still holds the gin from the download above, but this run has no client.
    start(false);
    settle();
    await(notifier().downloadAll());
    EXPECT_TRUE(products().isData());
    // An empty list that counts as data, although the cache has a product: without a store the
    // download does not fall back on the cache, and the status message gives the reason.
    EXPECT_TRUE(products().valueOrNull()->isEmpty());
    EXPECT_EQ(container->read(catalogueDownloadProvider).message, CatalogueDownloadStatus::kNotConnected);
    notifier().search();
    ASSERT_TRUE(processUntil([&] { return products().isData() && products().valueOrNull()->size() == 1; }));
}

TEST_F(CatalogueFixture, PatchedRecordsSurviveRestartsAndMatchTheStoreProductByProduct)
{
    const QString gin = addProduct("Kestrel Gin");
    addProduct("House Negroni", {"Bar"});
    const QString rum = addProduct("Harbour Rum");
    await(notifier().downloadAll());
    start();
    settle();
    // The negroni is in the cache but hidden, so the gin is at 0 and the rum at 1 in the checks
    // below.
    ASSERT_EQ(products().valueOrNull()->size(), 2);

    // Each change is made in the store and patched locally, as the screens that write do.
    const QString ginVariant = store.product(gin).variantIds[0];
    const QString ginItem = store.variant(ginVariant).itemId;
    const QString rumVariant = store.product(rum).variantIds[0];
    // The store's own figure is set to the value patched on the next line. A fresh download later
    // has to equal the patched cache, so the two must be changed alike.
    store.item(ginItem).levels[shop].available = 9;
    notifier().updateStockLocally(ginItem, shop, 9);
    store.variant(rumVariant).price = "31.50";
    store.variant(rumVariant).compareAtPrice = "35.00";
    notifier().patchVariantPrices({{rumVariant, QString("31.50"), QString("35.00"), false}});
    store.item(ginItem).cost = "12.25";
    notifier().patchVariantCosts({{ginVariant, 12.25}});
    // A change makes a new record of the product it touches and shares the others.
    const Catalogue before = *products().valueOrNull();
    store.setMetafield(rum, "MinStock", "number_integer", "4");
    notifier().updateMinStockLocally(rum, 4);
    const Catalogue shown = *products().valueOrNull();
    EXPECT_EQ(shown[0], before[0]);
    EXPECT_NE(shown[1], before[1]);

    // Downloaded straight from the store after the changes. The cache has to equal it field by
    // field and in the same order, so a patch that lost or altered something else would show.
    const QList<ShopifyProduct> expected = storeCatalogue();
    ASSERT_TRUE(processUntil([&] { return values(cachedData()) == expected; }));
    start();
    settle();
    EXPECT_EQ(values(settledList(allProductsUnfilteredProvider)), expected);
    EXPECT_EQ(values(*products().valueOrNull()), values(shown));
}

TEST_F(CatalogueFixture, ChangesMadeBeforeTheFirstCatalogueArrivesAreInItAndDeltasCountOnce)
{
    const QString gin = addProduct("Kestrel Gin");
    addProduct("Harbour Rum");
    const QString ginVariant = store.product(gin).variantIds[0];
    const QString ginItem = store.variant(ginVariant).itemId;
    await(notifier().downloadAll());
    // Both lambdas return a copy of the variant, so it stays usable after the list it came from is
    // gone.
    const auto ginShown = [&] { return productIn(*products().valueOrNull(), gin).variants[0]; };
    const auto ginCached = [&] { return productIn(cachedData(), gin).variants[0]; };

    // Started again: the cache is still being read when a cost lands and a sale is made.
    start();
    ASSERT_EQ(products().valueOrNull(), nullptr);
    notifier().patchVariantCosts({{ginVariant, 12.5}});
    // No catalogue is there to patch yet, so the changes have to wait for it. The sale is a
    // difference, not a figure: it takes the cached 3 down to 2 once the list arrives.
    notifier().adjustStockLocally({{ginVariant, shop, -1}});
    notifier().updateMinStockLocally(gin, 4);
    settle();
    EXPECT_EQ(ginShown().unitCost, 12.5);
    EXPECT_EQ(ginShown().availableAt(shop), 2);
    EXPECT_EQ(productIn(*products().valueOrNull(), gin).minStock, 4);
    ASSERT_TRUE(processUntil([&] { return ginCached().unitCost == 12.5 && ginCached().availableAt(shop) == 2; }));

    // Over a download, the sale the store has already counted is not taken off again;
    // a cost set outright still shows.
    store.item(ginItem).levels[shop].available = 1;
    start();
    ASSERT_EQ(products().valueOrNull(), nullptr);
    notifier().adjustStockLocally({{ginVariant, shop, -1}});
    notifier().patchVariantCosts({{ginVariant, 13.0}});
    await(notifier().downloadAll());
    EXPECT_EQ(ginShown().availableAt(shop), 1);
    EXPECT_EQ(ginShown().unitCost, 13.0);
    ASSERT_TRUE(processUntil([&] { return ginCached().unitCost == 13.0; }));
    EXPECT_EQ(ginCached().availableAt(shop), 1);
    // The restart checks that the sale was not left waiting to be taken off the cached figure
    // later.
    start();
    settle();
    EXPECT_EQ(ginShown().availableAt(shop), 1);
}

TEST_F(CatalogueFixture, AProductAddedBeforeTheFirstCatalogueArrivesJoinsItAndTheCacheKeepsTheRest)
{
    const QString gin = addProduct("Kestrel Gin");
    addProduct("Harbour Rum");
    await(notifier().downloadAll());

    // Started again: a product the store has just made lands while the cache is read,
    // with one the catalogue already holds.
    start();
    ASSERT_EQ(products().valueOrNull(), nullptr);
    ShopifyProduct flight;
    flight.id = "gid://shopify/Product/990001";
    flight.title = "Tasting Flight";
    notifier().addProductLocally(flight);
    // The same id as a product in the cache but another title. The catalogue's own record has to
    // win, without a second entry and without the new title.
    ShopifyProduct again;
    again.id = gin;
    again.title = "Kestrel Gin (again)";
    notifier().addProductLocally(again);
    settle();
    const QStringList expected{"Kestrel Gin", "Harbour Rum", "Tasting Flight"};
    // The new product is placed after those the catalogue already held.
    EXPECT_EQ(titles(*products().valueOrNull()), expected);
    // The cache must hold the whole list. A write made from the waiting product alone would have
    // lost the other two.
    ASSERT_TRUE(processUntil([&] { return titles(cachedData()) == expected; }));
    start();
    settle();
    EXPECT_EQ(titles(*products().valueOrNull()), expected);
}

TEST_F(CatalogueFixture, WhatThisTillChangesDuringADownloadIsInItsResultUnlessTheStoreReadItLater)
{
    // Three pages of seven: the gin on the first, the rum on the second, the whisky on
    // the third.
    QStringList ids;
    for (int i = 0; i < 3 * ShopifyCatalogueApi::kProductsPerPage; ++i)
        ids.append(addProduct(QStringLiteral("Product %1").arg(i, 2, 10, QChar('0'))));
    const QString gin = ids[0];
    const QString rum = ids[ShopifyCatalogueApi::kProductsPerPage + 1];
    // With seven products to a page the three stand at indices 0, 8 and 16.
    const QString whisky = ids[2 * ShopifyCatalogueApi::kProductsPerPage + 2];
    const auto variantOf = [&](const QString& product) { return store.product(product).variantIds[0]; };
    const auto itemOf = [&](const QString& product) { return store.variant(variantOf(product)).itemId; };
    await(notifier().downloadAll());

    // The next download has the first page when the store takes costs for the gin and
    // the whisky, which this till patches at once; then another device gives the whisky
    // a newer one. The second page is on its way: the store may have read it before it
    // took the rum's cost, so the rum's is given again. A product is made meanwhile.
    int pagesAsked = 0;
    ShopifyProduct flight;
    flight.id = "gid://shopify/Product/990001";
    flight.title = "Tasting Flight";
    store.onOperation("GetProducts", FakeShopifyStore::Phase::After, [&] {
        // Set after the first download, so the count starts with the second one. The changes are
        // made once, when the second of its three pages has been asked for.
        if (++pagesAsked != 2)
            return;
        store.item(itemOf(gin)).cost = "12.50";
        store.item(itemOf(rum)).cost = "12.50";
        store.item(itemOf(whisky)).cost = "12.50";
        notifier().patchVariantCosts({{variantOf(gin), 12.5}, {variantOf(rum), 12.5}, {variantOf(whisky), 12.5}});
        notifier().addProductLocally(flight);
        // Set in the store after the patch and not patched here, so the till can learn of it only
        // from the third page.
        store.item(itemOf(whisky)).cost = "14.00";
    });
    await(notifier().downloadAll());
    // Checks that the changes really fell in the middle: one page was asked for before them and
    // one after.
    ASSERT_EQ(pagesAsked, 3);

    const auto expectHeld = [&](const Catalogue& list) {
        // The gin's page was read before its cost changed, so the download brings the old one and
        // the patch has to be applied over it.
        EXPECT_EQ(productIn(list, gin).variants[0].unitCost, 12.5);
        EXPECT_EQ(productIn(list, rum).variants[0].unitCost, 12.5);
        // The whisky's page was asked for after the patch, so the store's 14.00 is newer and must
        // not be overwritten by the 12.5 patched here.
        EXPECT_EQ(productIn(list, whisky).variants[0].unitCost, 14.0);
        EXPECT_EQ(list.last()->id, flight.id);
        // The 21 products of the store and the one made here, which no page listed.
        EXPECT_EQ(list.size(), ids.size() + 1);
    };
    expectHeld(*products().valueOrNull());
    ASSERT_TRUE(processUntil([&] {
        const Catalogue cached = cachedData();
        // The check for an empty list comes first because last() needs an element, and the cache
        // is read repeatedly while it may still be changing.
        return !cached.isEmpty() && cached.last()->id == flight.id && productIn(cached, gin).variants[0].unitCost == 12.5;
    }));
    start();
    settle();
    expectHeld(*products().valueOrNull());
}

TEST_F(CatalogueFixture, AnEarlierTextCacheIsReadOnceAndRewrittenAsRows)
{
    const QString gin = addProduct("Kestrel Gin");
    addProduct("House Negroni", {"Bar"});
    // This download goes round the notifier and writes no cache, so the box holds nothing but what
    // is put there below.
    const QList<ShopifyProduct> expected = storeCatalogue();
    platform::Box box = boxes->box("products_cache");
    Catalogue records;
    for (const ShopifyProduct& p : expected)
        records.append(makeProductRecord(p));
    // The earlier form: the whole catalogue as one text under a single key, where the cache now
    // keeps a row of bytes for each product.
    box.put("data", QString::fromUtf8(encodeCatalogue(records)));
    box.put("cached_at", "2026-03-01T09:30:00.000");

    settle();
    EXPECT_EQ(titles(*products().valueOrNull()), QStringList{"Kestrel Gin"});
    // The old text is removed once its rows are written, so a later start reads the rows.
    EXPECT_FALSE(box.contains("data"));
    EXPECT_TRUE(box.get(CatalogueCache::kProductPrefix + gin).typeId() == QMetaType::QByteArray);
    // Rewriting the cache in its new form is not a download, so the time of the catalogue stays as
    // it was.
    EXPECT_EQ(box.get("cached_at").toString(), "2026-03-01T09:30:00.000");
    EXPECT_EQ(values(cachedData()), expected);
}

TEST_F(CatalogueFixture, ADamagedRowLosesOnlyItsProductAndIsLogged)
{
    addProduct("Kestrel Gin");
    const QString rum = addProduct("Harbour Rum");
    addProduct("Ward Vodka");
    await(notifier().downloadAll());
    platform::Box box = boxes->box("products_cache");
    // The row breaks off inside a string, so it cannot be parsed. The other two rows are
    // untouched.
    box.put(CatalogueCache::kProductPrefix + rum, QByteArray("{\"id\": \"gid:\x01", 12));

    // The log is set up before the restart, because it is the load after it that reports the
    // damaged row.
    platform::CrashLog::init();
    start();
    settle();
    // The products that can be read keep their order, and the load still ends with data.
    EXPECT_EQ(titles(*products().valueOrNull()), (QStringList{"Kestrel Gin", "Ward Vodka"}));
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("The catalogue cache left out 1 of 3 products it could not read; the first: " + rum))
        << log.toStdString();
}

} // namespace
