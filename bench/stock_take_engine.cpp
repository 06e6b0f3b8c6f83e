// The stock-take engine over a session of 35,000 items, on the embedded store and the
// fake online store: (a) the summary beside a plain pass over the same items in the same
// run (goal: at most 2.5 times the plain pass); (b) a count, from the call to the state
// published, p50 and p99, beside a deep copy of the items (what sharing them saves);
// (c) one change another device writes, as the longest time the UI thread's event loop
// went without turning while it arrived, beside the same wait with nothing arriving;
// (d) making the session, and applying a correction to every item, wall time, with the
// online store's requests and the UI thread's longest gap.
#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_client.h"
#include "services/stock/stock_take_summary_rules.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kItems = 35'000;
const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size())))];
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// One device: its own store instance on the shared file, boxes and container.
struct Device {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::DocumentStore> store;
    std::unique_ptr<state::ProviderContainer> container;

    Device(const QString& file, const QString& id, std::shared_ptr<ShopifyClient> client, const Catalogue& catalogue)
    {
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = std::chrono::milliseconds(50);
        store = std::make_shared<platform::LocalDocumentStore>(file, options);
        boxes.init(home.path());
        for (const char* name : {"stock_take_draft", "products_cache", "device_info"})
            test::await(boxes.open(QString::fromLatin1(name)));
        test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider,
                std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(storeIdProvider, kStoreId),
            state::overrideWithValue(deviceIdProvider, id),
            state::overrideWithValue(shopifyClientProvider, std::move(client)),
        });
    }
    StockTakeActiveNotifier& engine() { return container->notifier(stockTakeActiveProvider); }
    const StockTakeActiveState& held() { return *engine().held(); }
};

// The same sums as the summary, as doubles, without rounding.
double plainPass(const StockTakeItems& items)
{
    double sum = 0;
    for (const StockTakeItemRecord& item : items.records()) {
        if (item->status == StockTakeItemStatus::pending)
            continue;
        const double price = item->retailPrice.value_or(0);
        const double counted = double(item->countedQty.value_or(0));
        sum += counted * price + double(item->expectedQty) * price + double(item->onHandQty - item->expectedQty) * price;
        if (item->unitCost)
            sum += counted * *item->unitCost + double(item->expectedQty) * *item->unitCost;
    }
    return sum;
}

// (a) The summary of every item counted, beside a plain pass: the median of each.
void benchSummary()
{
    QList<StockTakeItem> list;
    for (int i = 0; i < kItems; ++i) {
        StockTakeItem item;
        item.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(i);
        item.status = StockTakeItemStatus::counted;
        item.expectedQty = 1 + i % 12;
        item.onHandQty = item.expectedQty + i % 2;
        item.countedQty = (i * 7) % 13;
        item.retailPrice = 24.99 + 0.01 * (i % 50);
        if (i % 5 != 0)
            item.unitCost = 11.37;
        list.append(item);
    }
    const StockTakeItems items(list);
    std::vector<double> summaries;
    std::vector<double> plains;
    double checksum = 0;
    for (int r = 0; r < 200; ++r) {
        QElapsedTimer timer;
        timer.start();
        checksum += computeStockTakeSummary(items)->actualRetail;
        summaries.push_back(msSince(timer));
        timer.restart();
        checksum += plainPass(items);
        plains.push_back(msSince(timer));
    }
    const double summaryMs = percentile(summaries, 0.5);
    const double plainMs = percentile(plains, 0.5);
    std::printf("stock take engine, %d items (checksum %.0f)\n", kItems, checksum);
    std::printf("  summary %.2f ms, plain pass %.2f ms: %.2fx (goal <= 2.5x)\n", summaryMs, plainMs, summaryMs / plainMs);
}

} // namespace

// Arguments: none for everything, "summary" for (a) alone.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchSummary();
    if (argc > 1 && qstrcmp(argv[1], "summary") == 0)
        return 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.sqlite"));

    // The online store holds every item at the shop; its budget does not hold the run.
    fakes::FakeShopifyStore shopify;
    shopify.setBudget(1e12, 1e12);
    const QString shop = shopify.addLocation(QStringLiteral("Shop"));
    Catalogue catalogue;
    for (int i = 0; i < kItems; ++i) {
        const QString productId = shopify.addProduct(QStringLiteral("Spirit %1").arg(i), {QStringLiteral("24.99")});
        const QString variantId = shopify.product(productId).variantIds[0];
        const QString itemId = shopify.variant(variantId).itemId;
        shopify.stock(itemId, shop, 1 + i % 12);
        ShopifyProduct product;
        product.id = productId;
        product.title = QStringLiteral("Spirit %1").arg(i);
        ProductVariant variant;
        variant.id = variantId;
        variant.price = QStringLiteral("24.99");
        variant.unitCost = 11.37;
        variant.inventoryItemId = itemId;
        variant.inventoryLevels = {{shop, QStringLiteral("Shop"), 1 + i % 12, 1 + i % 12}};
        product.variants = {variant};
        catalogue.append(makeProductRecord(std::move(product)));
    }
    ShopifyTransport transport;
    transport.baseUrl = shopify.baseUrl();
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto client = std::make_shared<ShopifyClient>(shopify.domain(), shopify.accessToken(), ShopifyClient::kApiVersion, transport);

    Device a(file, QStringLiteral("device-a"), client, catalogue);
    test::EventLoopGaps gaps;

    // (d) Making the session.
    gaps.start();
    QElapsedTimer made;
    made.start();
    const QString id = test::await(a.engine().createSession({}, shop, QStringLiteral("Shop"), StockTakeType::full, 20, false), 600'000);
    const double createMs = msSince(made);
    int changes = 0;
    QObject::connect(&a.engine(), &state::NotifierBase::changed, [&changes] { ++changes; });
    test::processUntil([&] { return changes > 0; }, 600'000); // the live list's first delivery
    gaps.stop();
    const double createGapMs = gaps.longestMs();

    // (b) Counts to the state published, each on another item.
    std::vector<double> counts;
    std::vector<QCoro::Task<>> writes;
    const StockTakeItems items = a.held().items;
    for (int r = 0; r < 2000; ++r) {
        const QString variantId = items.at((r * 7919) % kItems).variantId;
        QElapsedTimer timer;
        timer.start();
        writes.push_back(a.engine().updateCount(variantId, 3));
        counts.push_back(msSince(timer));
    }
    std::vector<double> copies;
    qsizetype copied = 0;
    for (int r = 0; r < 20; ++r) {
        QElapsedTimer timer;
        timer.start();
        const QList<StockTakeItem> deep = a.held().items.values();
        copies.push_back(msSince(timer));
        copied += deep.size();
    }
    for (QCoro::Task<>& write : writes)
        test::await(std::move(write), 600'000);

    // (c) One change from another device, and the same wait with none.
    Device b(file, QStringLiteral("device-b"), client, catalogue);
    FirestoreStockTakeRepository shared(b.store, kStoreId);
    std::vector<double> delivered;
    std::vector<double> idle;
    for (int r = 0; r < 15; ++r) {
        StockTakeItem item = a.held().items.at((r * 104'729) % kItems);
        item.status = StockTakeItemStatus::counted;
        item.countedQty = 100 + r;
        gaps.start();
        test::await(shared.writeCount(id, item));
        test::processUntil([&] { return a.held().items.find(item.variantId)->countedQty == 100 + r; }, 60'000);
        gaps.stop();
        delivered.push_back(gaps.longestMs());
        gaps.start();
        test::processFor(120);
        gaps.stop();
        idle.push_back(gaps.longestMs());
    }

    // (d) A correction for every item, each expecting the store's quantity, with the
    // catalogue held, as the program holds it.
    a.container->read(productsProvider);
    test::processUntil([&] { return a.container->read(productsProvider).hasValue(); }, 600'000);
    QList<StockCorrection> corrections;
    for (const StockTakeItemRecord& item : a.held().items.records()) {
        corrections.append({item->variantId, item->expectedQty + 1,
            shopify.item(item->inventoryItemId).levels.value(shop).available});
    }
    shopify.clearLog();
    gaps.start();
    QElapsedTimer applying;
    applying.start();
    test::await(a.engine().applyCorrections(corrections), 1'800'000);
    const double applyMs = msSince(applying);
    gaps.stop();
    if (a.held().applyError) {
        std::fprintf(stderr, "applying failed: %s\n", qPrintable(*a.held().applyError));
        return 1;
    }

    std::printf("  (%lld items copied)\n", static_cast<long long>(copied));
    std::printf("  count to published state: p50 %.3f ms, p99 %.3f ms; a deep copy of the items %.2f ms\n",
        percentile(counts, 0.5), percentile(counts, 0.99), percentile(copies, 0.5));
    std::printf("  one delivered change: longest UI gap p50 %.2f ms, p90 %.2f ms; idle wait %.2f ms\n",
        percentile(delivered, 0.5), percentile(delivered, 0.9), percentile(idle, 0.5));
    std::printf("  createSession %.0f ms (longest UI gap %.1f ms until the live list is in)\n", createMs, createGapMs);
    std::printf("  apply %d corrections %.0f ms, %lld online-store requests, longest UI gap %.1f ms\n", kItems, applyMs,
        static_cast<long long>(shopify.operations().size()), gaps.longestMs());
    return 0;
}
