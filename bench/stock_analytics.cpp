// The inventory analytics over the generated catalogue (20,000 products, about 40,000
// variants with three stock levels each) and the units sold over a year of orders; the
// analytics and the screen also over a catalogue a quarter of that size, each figure at
// both sizes with its growth (the goals hold at both).
// - Working the analytics out (every product valued, classed and sorted, then the ABC
//   walk) beside a plain pass summing every variant's levels (goal: at most 3×); it runs
//   on the thread pool, so its time is never a gap of the window.
// - The screen, shown at 1280 × 800 offscreen: each keystroke of several queries typed
//   one character at a time beside a plain scan of the pre-lowered titles for the typed
//   text (goal: at most 3×), and the longest event-loop gap while typing and scrolling
//   (goal: at most 50 ms).
// - A 365-day window of 18,000 orders on the fake online store: the sold units read
//   (every page, tallied and kept) beside the lean line read of the same orders alone,
//   in requests and time (goal: at most 1.2×). Medians of the rounds, each measured in
//   turn with its floor, so that a busy machine slows both alike.
#include "bench_figures.h"
#include "bench_sizes.h"
#include "screen_scroll.h"
#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/inventory_analytics_provider.h"
#include "providers/stock/overstock_sales_provider.h"
#include "screens/finance/stock/finance_inventory_analytics_screen.h"
#include "services/online_store/shopify_client.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/stock/inventory_analytics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRounds = 15;
constexpr int kOrders = 18'000; // another count may be given as the first argument
constexpr int kWindowDays = 365;
const QStringList kQueries{"kestrel", "rum no. 1", "70cl", "harbour gin"};
const QDateTime kNow(QDate(2026, 6, 10), QTime(12, 0));

const char* met(bool yes) { return yes ? "met" : "missed"; }

bench::SizedRounds computeFigures(const Catalogue& catalogue)
{
    bench::SizedRounds rounds;
    std::vector<double>& passes = rounds.floor;
    std::vector<double>& computes = rounds.work;
    for (int round = 0; round < kRounds; ++round) {
        passes.push_back(bench::timedMs([&] {
            qint64 units = 0;
            for (const ProductRecord& product : catalogue)
                for (const ProductVariant& variant : product->variants)
                    for (const InventoryLevel& level : variant.inventoryLevels)
                        units += level.available;
            bench::keep(units);
        }));
        computes.push_back(bench::timedMs([&] {
            const InventoryAnalyticsState state = computeInventoryAnalytics(catalogue);
            bench::keep(state.abcSummary());
        }));
    }
    return rounds;
}

// The keystrokes beside their scans, and the longest gaps typing and scrolling.
struct ScreenFigures {
    bench::SizedRounds keystrokes;
    double typingGap = 0;
    double scrollingGap = 0;
};

std::optional<ScreenFigures> screenFigures(const Catalogue& catalogue)
{
    ScreenFigures figures;
    state::ProviderContainer container({
        state::overrideProvider(allProductsCachedProvider,
            std::function<state::AsyncValue<Catalogue>(state::Ref&)>(
                [catalogue](state::Ref&) { return state::AsyncValue<Catalogue>::data(catalogue); })),
    });
    QWidget window;
    window.resize(1280, 800);
    auto* screen = new finance_stock::FinanceInventoryAnalyticsScreen(container, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil([&] { return screen->productList()->model()->rowCount() == catalogue.size(); }, 120'000)) {
        std::printf("the screen did not show the products\n");
        return std::nullopt;
    }
    std::vector<QString> lowered;
    lowered.reserve(size_t(catalogue.size()));
    for (const ProductRecord& product : catalogue)
        lowered.push_back(product->title.toLower());
    std::vector<double>& scans = figures.keystrokes.floor;
    std::vector<double>& keystrokes = figures.keystrokes.work;
    double& typingGap = figures.typingGap;
    qsizetype seen = 0;
    QLineEdit* field = screen->searchField();
    field->setFocus();
    for (int round = 0; round < 3; ++round) {
        for (const QString& query : kQueries) {
            QString typed;
            for (const QChar ch : query) {
                typed.append(ch);
                scans.push_back(bench::timedMs([&] {
                    for (const QString& title : lowered)
                        seen += title.contains(typed) ? 1 : 0;
                }));
                test::EventLoopGaps gaps;
                gaps.start();
                keystrokes.push_back(bench::timedMs([&] {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(field, &down);
                    QCoreApplication::processEvents();
                }));
                test::processFor(30);
                gaps.stop();
                typingGap = std::max(typingGap, gaps.longestMs());
            }
            field->clear();
            test::processFor(30);
        }
    }
    bench::keep(seen);
    figures.scrollingGap = bench::scrollToEnd(screen->productList()).longestGapMs;
    delete screen;
    return figures;
}

struct OrderStore {
    fakes::FakeShopifyStore fake;
    std::shared_ptr<ShopifyClient> client;

    explicit OrderStore(int orderCount)
    {
        fake.setClockScale(0);
        fake.setBudget(1e9, 1e9);
        QStringList variantIds;
        for (int p = 0; p < 400; ++p)
            variantIds.append(fake.product(fake.addProduct(QStringLiteral("Bottle %1").arg(p), {"24.99"})).variantIds[0]);
        const QDateTime first = kNow.addDays(-kWindowDays + 1).toUTC();
        const qint64 span = first.secsTo(kNow.toUTC().addSecs(-3600));
        for (int i = 0; i < orderCount; ++i) {
            fakes::FakeShopifyStore::Order order;
            order.createdAt = first.addSecs(span * i / orderCount).toString(Qt::ISODate);
            for (int l = 0; l < 1 + i % 3; ++l) {
                fakes::FakeShopifyStore::OrderLine line;
                line.title = QStringLiteral("Bottle");
                line.variantId = variantIds[(i * 7 + l * 13) % variantIds.size()];
                line.quantity = 1 + (i + l) % 2;
                order.lines.append(line);
            }
            order.cancelled = i % 97 == 0;
            fake.addOrder(order, QString());
        }
        ShopifyTransport transport;
        transport.baseUrl = fake.baseUrl();
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            fake.advanceClock(double(d.count()));
            co_return;
        };
        client = std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport);
    }
};

int soldUnitsFigures(int orderCount)
{
    QElapsedTimer seeding;
    seeding.start();
    OrderStore store(orderCount);
    std::printf("the fake store holds %d orders (%.1f s to make)\n", orderCount, double(seeding.elapsed()) / 1000);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(OverstockSalesNotifier::kBox));
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(shopifyClientProvider, store.client),
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [] { return kNow; }),
        state::overrideProvider(allProductsCachedProvider,
            std::function<state::AsyncValue<Catalogue>(state::Ref&)>(
                [](state::Ref&) { return state::AsyncValue<Catalogue>::data({}); })),
    });
    ShopifyOrdersApi orders(store.client);
    const QString query = QStringLiteral("created_at:>") + kNow.addDays(-kWindowDays).toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" -status:cancelled");
    std::vector<double> reads;
    std::vector<double> leans;
    qsizetype readRequests = 0;
    qsizetype leanRequests = 0;
    qsizetype variants = 0;
    qsizetype ordersRead = 0;
    for (int round = 0; round < 3; ++round) {
        store.fake.clearLog();
        leans.push_back(bench::timedMs([&] {
            ordersRead = test::await(orders.getOrderLines(std::numeric_limits<int>::max(), query), 600'000).size();
        }));
        leanRequests = store.fake.operations().size();
        store.fake.clearLog();
        OverstockSalesNotifier& window = container.notifier(overstockSalesProvider(kWindowDays));
        reads.push_back(bench::timedMs([&] { test::await(window.refresh(), 600'000); }));
        readRequests = store.fake.operations().size();
        if (!window.state().isData()) {
            std::printf("the sold units read failed: %s\n", qPrintable(window.state().error()));
            return 1;
        }
        variants = window.state().value()->size();
    }
    std::printf("units sold over %d days: %d orders in the store, %lld read (cancelled ones left out), %lld variants sold\n",
        kWindowDays, orderCount, static_cast<long long>(ordersRead), static_cast<long long>(variants));
    std::printf("  requests: %lld, beside %lld for the lean line read alone (%.2f×, goal ≤ 1.2×: %s); whole orders at 2 a "
                "page would be %lld\n",
        static_cast<long long>(readRequests), static_cast<long long>(leanRequests),
        double(readRequests) / double(std::max<qsizetype>(leanRequests, 1)), met(readRequests * 10 <= leanRequests * 12),
        static_cast<long long>((ordersRead + 1) / 2));
    bench::reportRatio("  time", reads, leans, 1.2);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A shop a quarter of the size first, for what the analytics and the screen pay
    // whatever the size, then the whole.
    const Catalogue quarter = bench::syntheticCatalogue(kProducts / bench::kQuarter);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("analytics and the screen of %lld and %lld products (%lld variants)\n",
        static_cast<long long>(quarter.size()), static_cast<long long>(catalogue.size()), static_cast<long long>(variants));
    bench::reportBothSizes("  analytics with the ABC walk", computeFigures(quarter), computeFigures(catalogue), 3);
    std::printf("  (the analytics run on the thread pool, off the UI thread)\n");
    const std::optional<ScreenFigures> small = screenFigures(quarter);
    const std::optional<ScreenFigures> whole = small ? screenFigures(catalogue) : std::nullopt;
    if (!whole)
        return 1;
    bench::reportBothSizes("  search keystroke", small->keystrokes, whole->keystrokes, 3);
    const double longest = std::max({small->typingGap, small->scrollingGap, whole->typingGap, whole->scrollingGap});
    std::printf("  longest event-loop gap: typing %.1f and %.1f ms, scrolling %.1f and %.1f ms (goal at most 50 ms: %s)\n",
        small->typingGap, whole->typingGap, small->scrollingGap, whole->scrollingGap, met(longest <= 50));
    return soldUnitsFigures(argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kOrders);
}
