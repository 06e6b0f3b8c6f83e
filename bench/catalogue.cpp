// Catalogue figures over 5,000 and 20,000 products, with the growth between them:
// (a) one stock change through the catalogue notifier with the till shown (1280 × 800
// offscreen): the call, until the till lists the new stock and until the cache write it
// leaves to the worker is done, the UI thread's CPU time over a window from the call
// until the loop has been idle a while, and the longest the event loop went without
// turning, each beside the floor of the same window with the till shown and nothing
// changed; (b) reading the cache against decoding the
// same product nodes from memory, beside a reused simdjson parser over those nodes as
// the floor: the rows read and decoded alone, the cache's read
// with what it derives in the same pass (the index, the bar positions and the filtered
// lists), and each derived part made apart from a decoded catalogue; (c) a full download through
// the app's own path, ProductsNotifier::downloadAll, from the fake online store with
// the standard plan's budget on a clock 100 times real time, its UI thread CPU beside
// the floor of the same pages fetched by the client alone; (d) the peak resident
// size of the run; (e) start-up of the application on a profile with the catalogue
// cached: its first frame against a bare window and against a start without a cache,
// when the catalogue is shown, and the peak resident size once it is (child processes
// of this program, each started several times). The process keeps freed heap for
// reuse as the application does.
//
// Arguments: none for everything, "till" for (a) alone, "read" for (b) alone, "download"
// for (c) alone, "startup" for (e) alone.
#include "app/platform_services.h"
#include "app/startup.h"
#include "bench_figures.h"
#include "fakes/fake_shopify_store.h"
#include "first_frame.h"
#include "models/accounts/app_permission.h"
#include "navigation/router.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/heap_reuse.h"
#include "platform/memory_secure_store.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "registry/application_areas.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/product_browser.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/catalogue_updates.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <simdjson.h>

#include <sys/resource.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace ravelin;

namespace {

constexpr std::array kSizes{5'000, 20'000};
constexpr double kClockScale = 100;
// Stock changes watched at each size. A window's own UI thread CPU varies by a
// millisecond or two from one window to the next, so enough are taken for the medians
// of the changes and the floor to settle well within the millisecond a change's work
// is held to.
constexpr int kStockChanges = 61;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QSet<QString> allPermissions()
{
    const QStringList keys = AppPermission::allKeys();
    return QSet<QString>(keys.begin(), keys.end());
}

// A device of its own: a box folder, preferences and, when given, the online store.
struct Device {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(home.filePath("prefs.ini"));
    QNetworkAccessManager network;
    std::unique_ptr<state::ProviderContainer> container;

    explicit Device(std::shared_ptr<ShopifyClient> client = nullptr, std::vector<state::ProviderOverride> more = {})
    {
        boxes.init(home.path());
        test::await(boxes.open("products_cache"));
        std::vector<state::ProviderOverride> overrides{
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(shopifyClientProvider, std::move(client)),
            state::overrideWithValue(networkAccessProvider, &network),
        };
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    ProductsNotifier& notifier() { return container->notifier(productsProvider); }
    void settle()
    {
        test::processUntil([&] { return !container->read(productsProvider).isLoading(); }, 600'000);
    }
};

// The median times of one piece of work: until what it makes is at hand, and that
// with dropping it again.
struct Timing {
    double madeMs = 0;
    double withDropMs = 0;
    // The CPU time of every thread of the process until it is at hand.
    double madeCpuMs = 0;
};

struct Figures {
    double stockUiMs = 0;
    double stockWriteMs = 0;
    double stockShownMs = 0;
    double stockCpuMs = 0;
    double stockFloorCpuMs = 0;
    double stockLongestGapMs = 0;
    double stockFloorGapMs = 0;
    Timing parse;
    Timing decode;
    Timing decodeRun;
    Timing rows;
    Timing read;
    Timing index;
    Timing bar;
    Timing derived;
    double downloadSeconds = 0;
    double budgetMinimumSeconds = 0;
    double downloadUiSeconds = 0;
    double downloadFloorUiSeconds = 0;
};

// The UI thread's CPU time so far, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void benchStockChange(int count, Figures& out)
{
    Device device(nullptr, {state::overrideWithValue(currentPermissionsProvider, allPermissions())});
    test::await(device.boxes.open(PosCartNotifier::kBox));
    test::await(device.boxes.open(ParkedCartsNotifier::kBox));
    const Catalogue catalogue = bench::syntheticCatalogue(count);
    test::await(device.container->read(catalogueCacheProvider)->write(catalogue));
    device.settle();
    device.container->notifier(shopLocationIdProvider).set(bench::syntheticLocationId("Shop"));
    device.container->notifier(barLocationIdProvider).set(bench::syntheticLocationId("Brindle's Bar"));
    // The till shown, its list over the catalogue without the bar's products.
    const qsizetype shelf = applyBarFilter(catalogue, BrindleBarMode::nonBrindleBar).size();
    navigation::Router router(routeTableOf(applicationAreas()));
    QWidget window;
    window.resize(1280, 800);
    auto* screen = new pos::PosNewScreen(*device.container, router, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil([&] { return screen->browser()->rows().size() == shelf; }, 600'000)) {
        std::fprintf(stderr, "the till did not list the catalogue\n");
        std::exit(1);
    }
    test::processFor(500);
    // Each change is watched for a fixed window, from the call until the till lists the
    // new stock and the loop has been idle a while; the floor is the same window with
    // the till shown and nothing changed, taken in turn with the changes.
    constexpr int kWindowMs = 400;
    std::vector<double> ui;
    std::vector<double> writes;
    std::vector<double> shown;
    std::vector<double> cpu;
    std::vector<double> floorCpu;
    double longestGap = 0;
    double longestFloorGap = 0;
    test::EventLoopGaps loop;
    for (int r = 0; r < kStockChanges; ++r) {
        const qsizetype row = (r * 7919) % shelf;
        const ProductRecord record = screen->browser()->rows().at(row);
        const ProductVariant& variant = record->variants[0];
        const auto cachedBefore = device.container->read(productsCachedAtProvider);
        const double cpuStart = threadCpuMs();
        loop.start();
        QElapsedTimer timer;
        timer.start();
        device.notifier().updateStockLocally(variant.inventoryItemId, variant.inventoryLevels[0].locationId, 1000 + r);
        ui.push_back(bench::msSince(timer));
        if (!test::processUntil([&] { return screen->browser()->rows().at(row) != record; }, 60'000)) {
            std::fprintf(stderr, "the till did not list the changed stock\n");
            std::exit(1);
        }
        shown.push_back(bench::msSince(timer));
        test::processUntil([&] { return device.container->read(productsCachedAtProvider) != cachedBefore; }, 60'000);
        writes.push_back(bench::msSince(timer));
        test::processFor(std::max(1, kWindowMs - int(timer.elapsed())));
        loop.stop();
        cpu.push_back(threadCpuMs() - cpuStart);
        longestGap = std::max(longestGap, loop.longestMs());

        const double floorStart = threadCpuMs();
        loop.start();
        test::processFor(kWindowMs);
        loop.stop();
        floorCpu.push_back(threadCpuMs() - floorStart);
        longestFloorGap = std::max(longestFloorGap, loop.longestMs());
    }
    out.stockUiMs = median(ui);
    out.stockWriteMs = median(writes);
    out.stockShownMs = median(shown);
    out.stockCpuMs = median(cpu);
    out.stockFloorCpuMs = median(floorCpu);
    out.stockLongestGapMs = longestGap;
    out.stockFloorGapMs = longestFloorGap;
}

// The CPU time of every thread of the process so far, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs each piece of work once per round, in turn, so that a busy machine slows all of
// them alike.
std::vector<Timing> timeRounds(int rounds, const std::vector<std::function<std::any()>>& work)
{
    std::vector<std::vector<double>> made(work.size());
    std::vector<std::vector<double>> withDrop(work.size());
    std::vector<std::vector<double>> madeCpu(work.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t w = 0; w < work.size(); ++w) {
            const double cpuStart = processCpuMs();
            QElapsedTimer timer;
            timer.start();
            std::any result = work[w]();
            made[w].push_back(timer.nsecsElapsed() / 1e6);
            madeCpu[w].push_back(processCpuMs() - cpuStart);
            result.reset();
            withDrop[w].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::vector<Timing> out;
    for (size_t w = 0; w < work.size(); ++w)
        out.push_back({median(made[w]), median(withDrop[w]), median(madeCpu[w])});
    return out;
}

void benchCacheRead(int count, Figures& out)
{
    Device device;
    const platform::Box box = device.boxes.box("products_cache");
    test::await(CatalogueCache(box).write(bench::syntheticCatalogue(count)));
    std::vector<QByteArray> nodes;
    Catalogue decoded;
    readProductRows(box, [&](ProductRecord p) {
        nodes.push_back(encodeProduct(*p));
        decoded.append(std::move(p));
    });
    const QList<QByteArrayView> views(nodes.begin(), nodes.end());
    const std::vector<Timing> t = timeRounds(9, {
        // The floor: one simdjson parser, reused, over the same nodes, as the decoder
        // gives them to it.
        [&] {
            simdjson::dom::parser parser;
            std::vector<char> buffer;
            qsizetype parsed = 0;
            for (const QByteArray& node : nodes) {
                const size_t size = size_t(node.size());
                if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
                    buffer.resize(size + simdjson::SIMDJSON_PADDING);
                std::memcpy(buffer.data(), node.constData(), size);
                simdjson::dom::element root;
                if (parser.parse(buffer.data(), size, false).get(root) == simdjson::SUCCESS && root.is_object())
                    ++parsed;
            }
            return std::any(parsed);
        },
        [&] {
            ProductDecoder decoder;
            Catalogue products;
            for (const QByteArray& node : nodes)
                products.append(decoder.decode(node));
            return std::any(products);
        },
        // As the cache reads its rows: shared with a thread of the pool, a few nodes at a time.
        [&] {
            ProductRunDecoder decoder;
            return std::any(decoder.decode(views).products);
        },
        [&] {
            Catalogue products;
            readProductRows(box, [&](ProductRecord p) { products.append(std::move(p)); });
            return std::any(products);
        },
        [&] {
            auto cache = std::make_shared<CatalogueCache>(box);
            return std::any(std::make_pair(cache, test::await(cache->read(), 600'000)));
        },
        // What the read derives, each made apart from a catalogue as read.
        [&] { return std::any(std::make_shared<CatalogueIndex>(decoded)); },
        [&] {
            const BarFilterPositions positions(decoded);
            return std::any(std::make_pair(positions.shown(decoded, BrindleBarMode::nonBrindleBar),
                positions.shown(decoded, BrindleBarMode::brindleBarOnly)));
        },
        [&] { return std::any(CachedCatalogue::of(decoded)); },
    });
    out.parse = t[0];
    out.decode = t[1];
    out.decodeRun = t[2];
    out.rows = t[3];
    out.read = t[4];
    out.index = t[5];
    out.bar = t[6];
    out.derived = t[7];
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
    auto client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    Device device(client);
    device.settle();
    // The UI thread's own work: the wall time less the time it sat in the event loop
    // waiting for the store or the budget, counted as the CPU time of this thread.
    double cpuStart = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    test::await(device.notifier().downloadAll(), 3'600'000);
    const double wall = timer.elapsed() / 1000.0;
    out.downloadUiSeconds = (threadCpuMs() - cpuStart) / 1000.0;
    out.downloadSeconds = wall * kClockScale;
    // The budget cannot give more than what it holds at the start and what it refills.
    out.budgetMinimumSeconds = std::max(0.0, store.chargedPoints() - kBudget) / kRestoreRate;
    const qsizetype requests = store.operations().size();
    // The floor: the same pages through the client alone, nothing shown or cached, the
    // budget full again.
    store.setBudget(kBudget, kRestoreRate);
    cpuStart = threadCpuMs();
    const Catalogue fetched = test::await(
        [](std::shared_ptr<ShopifyClient> through) -> QCoro::Task<Catalogue> {
            ShopifyCatalogueApi pages(std::move(through));
            co_return co_await pages.getProducts();
        }(client),
        3'600'000);
    out.downloadFloorUiSeconds = (threadCpuMs() - cpuStart) / 1000.0;
    if (fetched.size() != count) {
        std::fprintf(stderr, "the client alone fetched %lld of %d products\n", static_cast<long long>(fetched.size()), count);
        std::exit(1);
    }
    std::printf("    %6d products: %lld requests, %d throttled replies, %.0f points charged; %.0f s on the store's clock "
                "(%.1f s wall), the budget's minimum %.0f s; the client waited %.1f s for the budget\n",
        count, static_cast<long long>(requests), store.throttledReplies(), store.chargedPoints(),
        out.downloadSeconds, wall, out.budgetMinimumSeconds, waitedMs / 1000.0);
}


// Child: signs an account in on this home's profile, as a shop's till always is, and
// writes a catalogue of `count` products (none for 0) to its cache.
int seedProfile(int argc, char** argv, int count)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ravelin"));
    platform::BoxStore boxes;
    boxes.init(platform::documentsDir());
    for (const QStringView name : platform::kStartupBoxes)
        test::await(boxes.open(name.toString()));
    if (count > 0)
        test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(bench::syntheticCatalogue(count)), 600'000);
    state::ProviderContainer container(app::platformOverrides({platform::DeploymentSettings(), &boxes,
        std::make_shared<platform::Preferences>(platform::Preferences::defaultFilePath()),
        std::make_shared<platform::MemorySecureStore>(), app::EmbeddedPaths::forThisUser()}));
    test::await(container.read(authServiceProvider)->registerAccount(QStringLiteral("till@kestrel.example"),
                    QStringLiteral("a till's own password")),
        60'000);
    bench::report("seeded");
    return 0;
}

// Child: starts the application on this home's profile; reports its first frame, then
// the moment the catalogue is shown and the peak resident size a little after it.
int startApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ravelin"));
    app::StartupOptions options = app::StartupOptions::forThisUser();
    options.secureStore = std::make_shared<platform::MemorySecureStore>();
    app::Startup startup(options);
    state::Subscription shown;
    QObject::connect(&startup, &app::Startup::firstFrameShown, &app, [&] {
        bench::report("frame");
        shown = startup.container()->listen(
            productsProvider,
            [&](const auto&, const state::AsyncValue<Catalogue>& next) {
                if (next.isLoading())
                    return;
                bench::report("catalogue");
                bench::reportValue("products", double(next.valueOr({}).size()));
                // exit() rather than quit(): quit() asks the windows to close, and the
                // main window asks the user first.
                QTimer::singleShot(250, qApp, [] {
                    bench::reportPeakResident();
                    QCoreApplication::exit(0);
                });
            },
            true);
    });
    auto task = startup.run();
    return app.exec();
}

struct StartFigures {
    double frameMs = 0;
    double catalogueMs = 0;
    double peakMiB = 0;
    double products = 0;
};

// Starts each profile in turn, several rounds after one start that is not counted (it
// creates the boxes and warms the file cache); gives the median of each figure.
std::map<QString, StartFigures> measureStarts(const std::map<QString, const QTemporaryDir*>& profiles)
{
    constexpr int kRounds = 7;
    std::map<QString, std::map<QString, std::vector<double>>> seen;
    for (int round = 0; round <= kRounds; ++round) {
        for (const auto& [name, home] : profiles) {
            const QStringList mode{name == QLatin1String("bare") ? QStringLiteral("bare") : QStringLiteral("app")};
            const QMap<QString, double> values = bench::runChild(mode, *home);
            if (!values.contains(QStringLiteral("frame"))) {
                std::fprintf(stderr, "the start of %s did not report its first frame\n", qPrintable(name));
                std::exit(1);
            }
            if (round == 0)
                continue;
            for (auto it = values.begin(); it != values.end(); ++it)
                seen[name][it.key()].push_back(it.value());
        }
    }
    std::map<QString, StartFigures> out;
    for (auto& [name, values] : seen) {
        StartFigures& f = out[name];
        f.frameMs = median(values[QStringLiteral("frame")]);
        if (!values[QStringLiteral("catalogue")].empty())
            f.catalogueMs = median(values[QStringLiteral("catalogue")]);
        f.peakMiB = median(values[QStringLiteral("peak")]);
        if (!values[QStringLiteral("products")].empty())
            f.products = values[QStringLiteral("products")].back();
    }
    return out;
}

void benchStartup()
{
    QTemporaryDir bare;
    QTemporaryDir empty;
    std::array<QTemporaryDir, kSizes.size()> cached;
    std::map<QString, const QTemporaryDir*> profiles{{QStringLiteral("bare"), &bare}, {QStringLiteral("empty"), &empty}};
    const auto seed = [](const QTemporaryDir& home, int count) {
        if (!bench::runChild({QStringLiteral("seed"), QString::number(count)}, home, 600'000).contains(QStringLiteral("seeded"))) {
            std::fprintf(stderr, "the profile with %d cached products could not be prepared\n", count);
            std::exit(1);
        }
    };
    seed(empty, 0);
    for (size_t i = 0; i < kSizes.size(); ++i) {
        seed(cached[i], kSizes[i]);
        profiles[QStringLiteral("cached %1").arg(kSizes[i])] = &cached[i];
    }
    std::map<QString, StartFigures> f = measureStarts(profiles);
    const StartFigures& b = f[QStringLiteral("bare")];
    const StartFigures& e = f[QStringLiteral("empty")];
    std::printf("(e) start-up, offscreen, median of 7 starts (ms from process start; peak resident size once the "
                "catalogue is shown):\n");
    std::printf("    bare window:        first frame %7.1f ms                               peak %4.0f MiB\n", b.frameMs,
        b.peakMiB);
    std::printf("    no cache:           first frame %7.1f ms (%.2f x bare), catalogue %7.1f ms, peak %4.0f MiB\n",
        e.frameMs, e.frameMs / b.frameMs, e.catalogueMs, e.peakMiB);
    for (const int size : kSizes) {
        const StartFigures& c = f[QStringLiteral("cached %1").arg(size)];
        std::printf("    %6d cached:      first frame %7.1f ms (%.2f x bare, %.2f x no cache), catalogue of %.0f at "
                    "%7.1f ms, peak %4.0f MiB\n",
            size, c.frameMs, c.frameMs / b.frameMs, c.frameMs / e.frameMs, c.products, c.catalogueMs, c.peakMiB);
    }
    const StartFigures& small = f[QStringLiteral("cached %1").arg(kSizes[0])];
    const StartFigures& large = f[QStringLiteral("cached %1").arg(kSizes[1])];
    std::printf("    growth %d to %d: first frame %.2f, catalogue shown %.2f, peak %.2f (linear: %.0f)\n", kSizes[0],
        kSizes[1], large.frameMs / small.frameMs, large.catalogueMs / small.catalogueMs, large.peakMiB / small.peakMiB,
        double(kSizes[1]) / kSizes[0]);
    std::printf("    goals: first frame at most 3 x bare and the same as without a cache; peak at most 200 MiB\n");
}

// One figure at both sizes, with its growth.
void row(const char* what, double small, double large, const char* unit)
{
    std::printf("    %-46s %9.2f %s %9.2f %s   growth %.2f (linear: %.0f)\n", what, small, unit, large, unit,
        large / small, double(kSizes[1]) / kSizes[0]);
}

void printStockChange(const Figures& small, const Figures& large)
{
    row("(a) one stock change, the call", small.stockUiMs, large.stockUiMs, "ms");
    row("(a) one stock change, until the till lists it", small.stockShownMs, large.stockShownMs, "ms");
    row("(a) one stock change, until the cache is written", small.stockWriteMs, large.stockWriteMs, "ms");
    row("(a) UI thread CPU of a change's window", small.stockCpuMs, large.stockCpuMs, "ms");
    row("(a) floor: the same window, nothing changed", small.stockFloorCpuMs, large.stockFloorCpuMs, "ms");
    std::printf("    (a) a change's own UI thread work (window less floor): %.2f ms and %.2f ms (goal: at most 1 ms)\n",
        small.stockCpuMs - small.stockFloorCpuMs, large.stockCpuMs - large.stockFloorCpuMs);
    std::printf("    (a) longest event-loop gap over the %d changes: %.1f ms and %.1f ms, over the floor's windows "
                "%.1f ms and %.1f ms (goal: no gap over 16 ms)\n",
        kStockChanges, small.stockLongestGapMs, large.stockLongestGapMs, small.stockFloorGapMs, large.stockFloorGapMs);
}

void printDownload(const Figures& small, const Figures& large)
{
    row("(c) download, on the store's clock", small.downloadSeconds, large.downloadSeconds, "s ");
    std::printf("    (c) download / the budget's minimum: %.2f and %.2f (goal: at most 1.1)\n",
        small.downloadSeconds / small.budgetMinimumSeconds, large.downloadSeconds / large.budgetMinimumSeconds);
    row("(c) download, UI thread CPU", small.downloadUiSeconds, large.downloadUiSeconds, "s ");
    row("(c) floor: the client alone, UI thread CPU", small.downloadFloorUiSeconds, large.downloadFloorUiSeconds, "s ");
    std::printf("    (c) download / the floor, UI thread CPU: %.2f and %.2f (goal: growing linearly, so about the same "
                "at both sizes)\n",
        small.downloadUiSeconds / small.downloadFloorUiSeconds, large.downloadUiSeconds / large.downloadFloorUiSeconds);
}

void printCacheRead(const Figures& small, const Figures& large)
{
    const auto rows = [](const char* what, const Timing& a, const Timing& b) {
        row(what, a.madeMs, b.madeMs, "ms");
        std::printf("    %-46s %9.2f ms %9.2f ms   (with dropping it again)\n", "", a.withDropMs, b.withDropMs);
    };
    rows("(b) floor: a reused simdjson parser, same nodes", small.parse, large.parse);
    rows("(b) decode of the product nodes alone", small.decode, large.decode);
    rows("(b) the same, shared by two threads", small.decodeRun, large.decodeRun);
    rows("(b) the rows read and decoded", small.rows, large.rows);
    rows("(b) the cache read, with what it derives", small.read, large.read);
    rows("(b)   made apart: the index", small.index, large.index);
    rows("(b)   made apart: bar positions, filtered lists", small.bar, large.bar);
    rows("(b)   made apart: all the read derives", small.derived, large.derived);
    const auto ratios = [&](const char* what, double Timing::*part) {
        std::printf("    (b) / decode alone, %s: rows read %.2f and %.2f, cache read with what it derives %.2f and "
                    "%.2f (goal: at most 1.5)\n",
            what, small.rows.*part / small.decode.*part, large.rows.*part / large.decode.*part,
            small.read.*part / small.decode.*part, large.read.*part / large.decode.*part);
    };
    std::printf("    (b) / the floor, until at hand: decode %.2f and %.2f (goal: at most 3), rows read %.2f and %.2f\n",
        small.decode.madeMs / small.parse.madeMs, large.decode.madeMs / large.parse.madeMs,
        small.rows.madeMs / small.parse.madeMs, large.rows.madeMs / large.parse.madeMs);
    std::printf("    (b) / the floor, decode shared by two threads: wall time %.2f and %.2f, CPU time of all threads %.2f and "
                "%.2f (the floor's CPU time %.2f ms and %.2f ms)\n",
        small.decodeRun.madeMs / small.parse.madeMs, large.decodeRun.madeMs / large.parse.madeMs,
        small.decodeRun.madeCpuMs / small.parse.madeCpuMs, large.decodeRun.madeCpuMs / large.parse.madeCpuMs,
        small.parse.madeCpuMs, large.parse.madeCpuMs);
    std::printf("    (b) / the floor, CPU time of all threads: decode alone %.2f and %.2f, rows read %.2f and %.2f\n",
        small.decode.madeCpuMs / small.parse.madeCpuMs, large.decode.madeCpuMs / large.parse.madeCpuMs,
        small.rows.madeCpuMs / small.parse.madeCpuMs, large.rows.madeCpuMs / large.parse.madeCpuMs);
    ratios("until at hand", &Timing::madeMs);
    ratios("with dropping", &Timing::withDropMs);
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepFreedHeapForReuse();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("bare"))
        return bench::runBareWindow(argc, argv);
    if (mode == QLatin1String("app"))
        return startApplication(argc, argv);
    if (mode == QLatin1String("seed") && argc > 2)
        return seedProfile(argc, argv, std::atoi(argv[2]));
    if (mode == QLatin1String("startup")) {
        QCoreApplication app(argc, argv);
        benchStartup();
        return 0;
    }
    // Widgets for the till the stock change is watched through.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::array<Figures, kSizes.size()> figures;
    // One part alone: what it measures at each size, and how it is printed.
    const std::map<QString, std::pair<void (*)(int, Figures&), void (*)(const Figures&, const Figures&)>> parts{
        {QStringLiteral("till"), {benchStockChange, printStockChange}},
        {QStringLiteral("read"), {benchCacheRead, printCacheRead}},
        {QStringLiteral("download"), {benchDownload, printDownload}},
    };
    if (const auto part = parts.find(mode); part != parts.end()) {
        for (size_t i = 0; i < kSizes.size(); ++i)
            part->second.first(kSizes[i], figures[i]);
        std::printf("figures for %d and %d products:\n", kSizes[0], kSizes[1]);
        part->second.second(figures[0], figures[1]);
        return 0;
    }
    const bool withDownload = !qEnvironmentVariableIsSet("RAVELIN_BENCH_NO_DOWNLOAD");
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
    std::printf("figures for %d and %d products:\n", kSizes[0], kSizes[1]);
    printStockChange(small, large);
    printCacheRead(small, large);
    if (withDownload)
        printDownload(small, large);
    std::printf("(d) peak resident size of the run: %.0f MiB\n", peakResidentMiB());
    benchStartup();
    return 0;
}
