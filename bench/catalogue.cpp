// Catalogue figures over 5,000 and 20,000 products, with the growth between them:
// (a) one stock change through the catalogue notifier: the time on the UI thread and
// the cache write it leaves to the worker; (b) reading the cache (rows from the box)
// against decoding the same product nodes from memory; (c) a full download through
// the app's own path, ProductsNotifier::downloadAll, from the fake online store with
// the standard plan's budget on a clock 100 times real time; (d) the peak resident
// size of the run.
#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "platform/preferences.h"
#include "providers/config_provider.h"
#include "providers/platform_providers.h"
#include "providers/products_provider.h"
#include "services/catalogue_cache.h"
#include "services/shopify_service.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <simdjson.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr std::array kSizes{5'000, 20'000};
constexpr double kClockScale = 100;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A catalogue shaped like the shop's: one to three bottle sizes, three locations,
// the shop's metafields and a description of a few paragraphs.
Catalogue syntheticCatalogue(int count)
{
    const QStringList vendors{"Kestrel", "Harbour", "Old Ben", "Ward", "Brindle's Bar", "Glen Ross", "Chateau de la Tour"};
    const QStringList types{"Gin", "Rum", "Whisky", "Brandy", "Liqueur", "Vodka", "Wine"};
    const QStringList sizes{"5cl", "20cl", "70cl"};
    const QString paragraph = QStringLiteral(
        "<p>Distilled in small batches on the coast, with juniper, citrus peel and a little sea salt. "
        "Bright on the nose, rounded on the palate and long in the finish; lovely over ice with a twist of "
        "grapefruit, or in a classic dry martini.</p>");
    Catalogue products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/%1").arg(8000000000LL + i);
        p.title = QStringLiteral("%1 %2 No. %3").arg(vendors[i % vendors.size()], types[i % types.size()]).arg(i);
        p.vendor = vendors[i % vendors.size()];
        p.productType = types[i % types.size()];
        p.status = i % 10 == 0 ? QStringLiteral("DRAFT") : QStringLiteral("ACTIVE");
        p.tags = {types[i % types.size()], QStringLiteral("Spirits"), i % 3 ? QStringLiteral("Local") : QStringLiteral("Import")};
        p.descriptionHtml = paragraph;
        p.imageUrl = QStringLiteral("https://cdn.shopify.com/s/files/1/0612/3456/7890/files/product_%1.jpg?v=1712345678").arg(i);
        p.suppliers = QStringLiteral("Ward Wines, Harbour Supply");
        p.maxStockShop = 12;
        p.minStock = 3;
        p.supplierMappingsJson = QStringLiteral(R"([{"s":"sup-%1","code":"WW%1","v":"gid://shopify/ProductVariant/%2"}])")
                                     .arg(i)
                                     .arg(9000000000LL + i);
        const int variants = 1 + i % 3;
        for (int v = 0; v < variants; ++v) {
            ProductVariant variant;
            variant.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(9000000000LL + i * 3 + v);
            variant.title = variants == 1 ? ProductVariant::kDefaultTitle : sizes[v];
            variant.sku = QStringLiteral("SKU%1-%2").arg(i).arg(v);
            variant.price = QStringLiteral("%1.99").arg(10 + i % 60);
            variant.barcode = QStringLiteral("50%1").arg(6000000000LL + i * 3 + v);
            variant.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1").arg(7000000000LL + i * 3 + v);
            variant.unitCost = 5.25 + i % 40;
            for (const char* location : {"Shop", "Brindle's Bar", "Warehouse"}) {
                variant.inventoryLevels.append({QStringLiteral("gid://shopify/Location/%1").arg(qHash(QLatin1String(location)) % 100000),
                    QLatin1String(location), i % 17, i % 17 + 1});
            }
            p.variants.append(variant);
        }
        products.append(makeProductRecord(p));
    }
    return products;
}

template <typename F>
double medianMs(int runs, F f)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A device of its own: a box folder, preferences and, when given, the online store.
struct Device {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(home.filePath("prefs.ini"));
    std::unique_ptr<state::ProviderContainer> container;

    explicit Device(std::shared_ptr<ShopifyService> service = nullptr)
    {
        boxes.init(home.path());
        test::await(boxes.open("products_cache"));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(shopifyServiceProvider, std::move(service)),
        });
    }
    ProductsNotifier& notifier() { return container->notifier(productsProvider); }
    void settle()
    {
        test::processUntil([&] { return !container->read(productsProvider).isLoading(); }, 600'000);
    }
};

struct Figures {
    double stockUiMs = 0;
    double stockWriteMs = 0;
    double readMs = 0;
    double decodeMs = 0;
    double downloadSeconds = 0;
    double budgetMinimumSeconds = 0;
    double downloadUiSeconds = 0;
};

void benchStockChange(int count, Figures& out)
{
    Device device;
    const Catalogue catalogue = syntheticCatalogue(count);
    test::await(device.container->read(catalogueCacheProvider)->write(catalogue));
    device.settle();
    // Changes across the catalogue, each awaited by its cache write.
    std::vector<double> ui;
    std::vector<double> writes;
    for (int r = 0; r < 21; ++r) {
        const ProductVariant& variant = catalogue[(r * 7919) % count]->variants[0];
        const auto before = device.container->read(productsCachedAtProvider);
        QElapsedTimer timer;
        timer.start();
        device.notifier().updateStockLocally(variant.inventoryItemId, variant.inventoryLevels[0].locationId, 100 + r);
        ui.push_back(timer.nsecsElapsed() / 1e6);
        test::processUntil([&] { return device.container->read(productsCachedAtProvider) != before; }, 60'000);
        writes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ui.begin(), ui.end());
    std::sort(writes.begin(), writes.end());
    out.stockUiMs = ui[ui.size() / 2];
    out.stockWriteMs = writes[writes.size() / 2];
}

void benchCacheRead(int count, Figures& out)
{
    Device device;
    const Catalogue catalogue = syntheticCatalogue(count);
    const platform::Box box = device.boxes.box("products_cache");
    test::await(CatalogueCache(box).write(catalogue));
    std::vector<QByteArray> nodes;
    for (const ProductRecord& p : catalogue)
        nodes.push_back(encodeProduct(*p));
    out.decodeMs = medianMs(7, [&] {
        ProductDecoder decoder;
        Catalogue decoded;
        for (const QByteArray& node : nodes)
            decoded.append(decoder.decode(node));
    });
    out.readMs = medianMs(7, [&] { test::await(CatalogueCache(box).read(), 600'000); });
}

void benchDownload(int count, Figures& out)
{
    constexpr double kBudget = 2000;
    constexpr double kRestoreRate = 100;
    fakes::FakeShopifyStore store;
    store.setClockScale(kClockScale);
    store.setBudget(kBudget, kRestoreRate);
    const QString shop = store.addLocation("Shop");
    const QString bar = store.addLocation("Brindle's Bar");
    const QString warehouse = store.addLocation("Warehouse");
    // One to three bottle sizes, and every hundredth product in twelve.
    for (int i = 0; i < count; ++i) {
        const int sizes = i % 100 == 0 ? 12 : 1 + i % 3;
        const QString id = store.addProduct(QStringLiteral("Product %1").arg(i), QStringList(sizes, QStringLiteral("19.99")));
        for (const QString& variantId : store.product(id).variantIds) {
            const QString item = store.variant(variantId).itemId;
            store.stock(item, shop, i % 17);
            store.stock(item, warehouse, i % 5);
            if (i % 4 == 0)
                store.stock(item, bar, 1);
        }
    }
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    qint64 waitedMs = 0;
    transport.sleep = [&waitedMs](std::chrono::milliseconds d) -> QCoro::Task<> {
        waitedMs += qint64(d.count() / kClockScale) + 1;
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(d.count() / kClockScale) + 1));
    };
    auto service = std::make_shared<ShopifyService>(store.domain(), store.accessToken(), ShopifyService::kApiVersion, transport);
    Device device(service);
    device.settle();
    // The UI thread's own work: the wall time less the time it sat in the event loop
    // waiting for the store or the budget, counted as the CPU time of this thread.
    timespec cpuStart{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    QElapsedTimer timer;
    timer.start();
    test::await(device.notifier().downloadAll(), 3'600'000);
    const double wall = timer.elapsed() / 1000.0;
    timespec cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    out.downloadSeconds = wall * kClockScale;
    // The budget cannot give more than what it holds at the start and what it refills.
    out.budgetMinimumSeconds = std::max(0.0, store.chargedPoints() - kBudget) / kRestoreRate;
    out.downloadUiSeconds = double(cpuEnd.tv_sec - cpuStart.tv_sec) + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    std::printf("    %6d products: %lld requests, %d throttled replies, %.0f points charged; %.0f s on the store's clock "
                "(%.1f s wall), the budget's minimum %.0f s; the client waited %.1f s for the budget\n",
        count, static_cast<long long>(store.operations().size()), store.throttledReplies(), store.chargedPoints(),
        out.downloadSeconds, wall, out.budgetMinimumSeconds, waitedMs / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool withDownload = !qEnvironmentVariableIsSet("RAVELIN_BENCH_NO_DOWNLOAD");
    std::array<Figures, kSizes.size()> figures;
    for (size_t i = 0; i < kSizes.size(); ++i) {
        benchStockChange(kSizes[i], figures[i]);
        benchCacheRead(kSizes[i], figures[i]);
    }
    if (withDownload) {
        std::printf("(c) downloads through ProductsNotifier::downloadAll (budget 2,000 points, 100 a second, clock x%.0f):\n",
            kClockScale);
        for (size_t i = 0; i < kSizes.size(); ++i)
            benchDownload(kSizes[i], figures[i]);
    }
    const Figures& small = figures[0];
    const Figures& large = figures[1];
    const double growth = double(kSizes[1]) / kSizes[0];
    const auto row = [&](const char* what, double a, double b, const char* unit) {
        std::printf("    %-44s %9.2f %s %9.2f %s   growth %.2f (linear: %.0f)\n", what, a, unit, b, unit, b / a, growth);
    };
    std::printf("figures for %d and %d products:\n", kSizes[0], kSizes[1]);
    row("(a) one stock change, UI thread", small.stockUiMs, large.stockUiMs, "ms");
    row("(a) one stock change, until cache written", small.stockWriteMs, large.stockWriteMs, "ms");
    row("(b) decode of the product nodes alone", small.decodeMs, large.decodeMs, "ms");
    row("(b) cache read", small.readMs, large.readMs, "ms");
    std::printf("    (b) cache read / decode alone: %.2f and %.2f (goal: at most 1.5)\n", small.readMs / small.decodeMs,
        large.readMs / large.decodeMs);
    if (withDownload) {
        row("(c) download, on the store's clock", small.downloadSeconds, large.downloadSeconds, "s ");
        std::printf("    (c) download / the budget's minimum: %.2f and %.2f (goal: at most 1.1)\n",
            small.downloadSeconds / small.budgetMinimumSeconds, large.downloadSeconds / large.budgetMinimumSeconds);
        row("(c) download, UI thread CPU", small.downloadUiSeconds, large.downloadUiSeconds, "s ");
    }
    std::printf("(d) peak resident size of the run: %.0f MiB\n", peakResidentMiB());
    return 0;
}
