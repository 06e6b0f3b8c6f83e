// Catalogue figures over 5,000 and 20,000 products, with the growth between them:
// (a) one stock change through the catalogue notifier with the till's search index
// watched: the time on the UI thread, the cache write it leaves to the worker, the
// index that follows it, and the longest the event loop went without turning; (b) reading the cache against decoding the
// same product nodes from memory, beside a reused simdjson parser over those nodes as
// the floor: the rows read and decoded alone, the cache's read
// with what it derives in the same pass (the index, the bar positions and the filtered
// lists), and each derived part made apart from a decoded catalogue; (c) a full download through
// the app's own path, ProductsNotifier::downloadAll, from the fake online store with
// the standard plan's budget on a clock 100 times real time; (d) the peak resident
// size of the run; (e) start-up of the application on a profile with the catalogue
// cached: its first frame against a bare window and against a start without a cache,
// when the catalogue is shown, and the peak resident size once it is (child processes
// of this program, each started several times).
//
// Arguments: none for everything, "startup" for (e) alone, "read" for (b) alone.
#include "app/platform_services.h"
#include "app/startup.h"
#include "fakes/fake_shopify_store.h"
#include "first_frame.h"
#include "synthetic_catalogue.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/memory_secure_store.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/pos/pos_search_providers.h"
#include "providers/platform_providers.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

// A device of its own: a box folder, preferences and, when given, the online store.
struct Device {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(home.filePath("prefs.ini"));
    std::unique_ptr<state::ProviderContainer> container;

    explicit Device(std::shared_ptr<ShopifyClient> client = nullptr)
    {
        boxes.init(home.path());
        test::await(boxes.open("products_cache"));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(shopifyClientProvider, std::move(client)),
        });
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
};

struct Figures {
    double stockUiMs = 0;
    double stockWriteMs = 0;
    double stockIndexedMs = 0;
    double stockLongestGapMs = 0;
    Timing parse;
    Timing decode;
    Timing rows;
    Timing read;
    Timing index;
    Timing bar;
    Timing derived;
    double downloadSeconds = 0;
    double budgetMinimumSeconds = 0;
    double downloadUiSeconds = 0;
};

void benchStockChange(int count, Figures& out)
{
    Device device;
    const Catalogue catalogue = bench::syntheticCatalogue(count);
    test::await(device.container->read(catalogueCacheProvider)->write(catalogue));
    device.settle();
    // The till's search index is watched, as the till screen watches it.
    std::shared_ptr<const TillSearchIndex> index;
    const state::Subscription till = device.container->listen(
        tillSearchIndexProvider,
        [&](const auto&, const state::AsyncValue<std::shared_ptr<const TillSearchIndex>>& next) {
            if (next.hasValue())
                index = *next.valueOrNull();
        },
        true);
    test::processUntil([&] { return index != nullptr; }, 600'000);
    // Changes across the catalogue, each awaited by its cache write and the till's
    // index that follows it.
    std::vector<double> ui;
    std::vector<double> writes;
    std::vector<double> indexed;
    std::vector<double> gaps;
    test::EventLoopGaps loop;
    for (int r = 0; r < 21; ++r) {
        const ProductVariant& variant = catalogue[(r * 7919) % count]->variants[0];
        const auto before = device.container->read(productsCachedAtProvider);
        const std::shared_ptr<const TillSearchIndex> indexBefore = index;
        loop.start();
        QElapsedTimer timer;
        timer.start();
        device.notifier().updateStockLocally(variant.inventoryItemId, variant.inventoryLevels[0].locationId, 100 + r);
        ui.push_back(timer.nsecsElapsed() / 1e6);
        test::processUntil([&] { return device.container->read(productsCachedAtProvider) != before; }, 60'000);
        writes.push_back(timer.nsecsElapsed() / 1e6);
        test::processUntil([&] { return index != indexBefore; }, 60'000);
        indexed.push_back(timer.nsecsElapsed() / 1e6);
        loop.stop();
        gaps.push_back(loop.longestMs());
    }
    out.stockUiMs = median(ui);
    out.stockWriteMs = median(writes);
    out.stockIndexedMs = median(indexed);
    out.stockLongestGapMs = *std::max_element(gaps.begin(), gaps.end());
}

// Runs each piece of work once per round, in turn, so that a busy machine slows all of
// them alike.
std::vector<Timing> timeRounds(int rounds, const std::vector<std::function<std::any()>>& work)
{
    std::vector<std::vector<double>> made(work.size());
    std::vector<std::vector<double>> withDrop(work.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t w = 0; w < work.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            std::any result = work[w]();
            made[w].push_back(timer.nsecsElapsed() / 1e6);
            result.reset();
            withDrop[w].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::vector<Timing> out;
    for (size_t w = 0; w < work.size(); ++w)
        out.push_back({median(made[w]), median(withDrop[w])});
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
    out.rows = t[2];
    out.read = t[3];
    out.index = t[4];
    out.bar = t[5];
    out.derived = t[6];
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

void printCacheRead(const Figures& small, const Figures& large)
{
    const auto rows = [](const char* what, const Timing& a, const Timing& b) {
        row(what, a.madeMs, b.madeMs, "ms");
        std::printf("    %-46s %9.2f ms %9.2f ms   (with dropping it again)\n", "", a.withDropMs, b.withDropMs);
    };
    rows("(b) floor: a reused simdjson parser, same nodes", small.parse, large.parse);
    rows("(b) decode of the product nodes alone", small.decode, large.decode);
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
    ratios("until at hand", &Timing::madeMs);
    ratios("with dropping", &Timing::withDropMs);
}

} // namespace

int main(int argc, char** argv)
{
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
    QCoreApplication app(argc, argv);
    std::array<Figures, kSizes.size()> figures;
    if (mode == QLatin1String("read")) {
        for (size_t i = 0; i < kSizes.size(); ++i)
            benchCacheRead(kSizes[i], figures[i]);
        std::printf("figures for %d and %d products:\n", kSizes[0], kSizes[1]);
        printCacheRead(figures[0], figures[1]);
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
    row("(a) one stock change, UI thread", small.stockUiMs, large.stockUiMs, "ms");
    row("(a) one stock change, until cache written", small.stockWriteMs, large.stockWriteMs, "ms");
    row("(a) one stock change, until the till's index", small.stockIndexedMs, large.stockIndexedMs, "ms");
    std::printf("    (a) longest event-loop gap over the 21 changes: %.1f ms and %.1f ms (goal: UI thread at most 1 ms, "
                "no gap over 16 ms)\n",
        small.stockLongestGapMs, large.stockLongestGapMs);
    printCacheRead(small, large);
    if (withDownload) {
        row("(c) download, on the store's clock", small.downloadSeconds, large.downloadSeconds, "s ");
        std::printf("    (c) download / the budget's minimum: %.2f and %.2f (goal: at most 1.1)\n",
            small.downloadSeconds / small.budgetMinimumSeconds, large.downloadSeconds / large.budgetMinimumSeconds);
        row("(c) download, UI thread CPU", small.downloadUiSeconds, large.downloadUiSeconds, "s ");
    }
    std::printf("(d) peak resident size of the run: %.0f MiB\n", peakResidentMiB());
    benchStartup();
    return 0;
}
