// Catalogue figures: (a) a full download of a 20,000-product catalogue from the fake
// online store with the standard plan's budget, on a clock 100 times real time, against
// the least time the budget allows for the points it charged;
// (b) decoding the 20,000-product cache into records, against a bare simdjson parse of
// the same text in the same run; (c) resident memory of the decoded catalogue.

#include "fakes/fake_shopify_store.h"
#include "services/catalogue_cache.h"
#include "services/shopify_service.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <qcoro/qcorotimer.h>

#include <simdjson.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr double kClockScale = 100;

// Heap bytes in use, which unlike the resident size does not count memory that the
// allocator keeps after earlier runs freed it.
double heapMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

// A catalogue shaped like the shop's: one to three bottle sizes, three locations,
// the shop's metafields and a description of a few paragraphs.
Catalogue syntheticCatalogue()
{
    const QStringList vendors{"Kestrel", "Harbour", "Old Ben", "Ward", "Brindle's Bar", "Glen Ross", "Chateau de la Tour"};
    const QStringList types{"Gin", "Rum", "Whisky", "Brandy", "Liqueur", "Vodka", "Wine"};
    const QStringList sizes{"5cl", "20cl", "70cl"};
    const QString paragraph = QStringLiteral(
        "<p>Distilled in small batches on the coast, with juniper, citrus peel and a little sea salt. "
        "Bright on the nose, rounded on the palate and long in the finish; lovely over ice with a twist of "
        "grapefruit, or in a classic dry martini.</p>");
    Catalogue products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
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
        products.append(p);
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

void benchDownload()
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
    qsizetype storeVariants = 0;
    for (int i = 0; i < kProducts; ++i) {
        const int sizes = i % 100 == 0 ? 12 : 1 + i % 3;
        const QString id = store.addProduct(QStringLiteral("Product %1").arg(i), QStringList(sizes, QStringLiteral("19.99")));
        for (const QString& variantId : store.product(id).variantIds) {
            const QString item = store.variant(variantId).itemId;
            store.stock(item, shop, i % 17);
            store.stock(item, warehouse, i % 5);
            if (i % 4 == 0)
                store.stock(item, bar, 1);
        }
        storeVariants += sizes;
    }
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    qint64 storeWaitMs = 0;
    transport.sleep = [&storeWaitMs](std::chrono::milliseconds d) -> QCoro::Task<> {
        storeWaitMs += d.count();
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(d.count() / kClockScale) + 1));
    };
    ShopifyService service(store.domain(), store.accessToken(), ShopifyService::kApiVersion, transport);
    int pages = 0;
    QElapsedTimer timer;
    timer.start();
    const Catalogue all = test::await(service.getProducts([&pages](const Catalogue&) { ++pages; }), 600'000);
    const double storeSeconds = timer.elapsed() / 1000.0 * kClockScale;
    qsizetype variants = 0;
    for (const ShopifyProduct& p : all)
        variants += p.variants.size();
    // The budget cannot give more than what it holds at the start and what it refills.
    const double minimumSeconds = std::max(0.0, store.chargedPoints() - kBudget) / kRestoreRate;
    std::printf("(a) download of %lld products, %lld of %lld variants, against the fake (budget %.0f points, %.0f a second, "
                "clock x%.0f):\n",
        static_cast<long long>(all.size()), static_cast<long long>(variants), static_cast<long long>(storeVariants), kBudget,
        kRestoreRate, kClockScale);
    std::printf("    pages: %d of %d products; requests: %lld; throttled replies: %d; points charged: %.0f\n", pages,
        ShopifyService::kProductsPerPage, static_cast<long long>(store.operations().size()), store.throttledReplies(),
        store.chargedPoints());
    std::printf("    time on the store's clock: %.0f s; the budget's minimum: %.0f s; ratio %.2f (goal: at most 1.1); "
                "the client waited %.0f s for the budget\n",
        storeSeconds, minimumSeconds, storeSeconds / minimumSeconds, storeWaitMs / 1000.0);
}

void benchDecode()
{
    const QByteArray json = encodeCatalogue(syntheticCatalogue());
    malloc_trim(0);

    // Memory first, before the timing runs leave freed memory with the allocator.
    const double heapBefore = heapMiB();
    const double residentBefore = residentMiB();
    qsizetype kept = 0;
    {
        const Catalogue catalogue = decodeCatalogue(json);
        kept = catalogue.size();
        const double heap = heapMiB() - heapBefore;
        const double resident = residentMiB() - residentBefore;
        std::printf("(c) memory of the decoded %lld-product catalogue: %.1f MiB of heap in use, resident growth %.1f MiB "
                    "(goal: at most 80 MiB)\n",
            static_cast<long long>(kept), heap, resident);
    }

    std::printf("(b) cache decode of %d products, %.1f MB of JSON (medians of 7 runs):\n", kProducts, json.size() / 1e6);
    const simdjson::padded_string padded(json.constData(), size_t(json.size()));
    size_t elements = 0;
    // A parse of the file as one reading of the cache makes it: a parser of its own.
    const double simd = medianMs(7, [&] {
        simdjson::dom::parser parser;
        simdjson::dom::element root = parser.parse(padded).value();
        elements = root.get_array().value().size();
    });
    simdjson::dom::parser warm;
    const double simdWarm = medianMs(7, [&] { elements = warm.parse(padded).value().get_array().value().size(); });
    qsizetype decoded = 0;
    std::vector<double> times;
    for (int r = 0; r < 7; ++r) {
        QElapsedTimer timer;
        timer.start();
        Catalogue catalogue = decodeCatalogue(json);
        times.push_back(timer.nsecsElapsed() / 1e6);
        decoded = catalogue.size();
    }
    std::sort(times.begin(), times.end());
    const double records = times[times.size() / 2];
    std::printf("    simdjson parse: %.1f ms (%zu elements; %.1f ms with a parser reused from an earlier parse)\n", simd,
        elements, simdWarm);
    std::printf("    decode into records: %.1f ms (%lld products)\n", records, static_cast<long long>(decoded));
    std::printf("    ratio: %.2f (goal: at most 3)\n", records / simd);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchDecode();
    if (!qEnvironmentVariableIsSet("RAVELIN_BENCH_DECODE_ONLY"))
        benchDownload();
    return 0;
}
