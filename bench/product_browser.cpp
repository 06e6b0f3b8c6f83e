// The product browser over the generated catalogue (20,000 products, about 40,000
// variants; the device's bar filter leaves the bar's products out), shown at 1280 × 800
// offscreen, each figure beside a floor measured in the same run, round by round:
// (a) a keystroke in the search field with the filter, the sort ("A–Z") and the first
// screen of tiles it brings (the 300 ms typing pause left out), beside a scan of the
// listed products' lowered titles for the typed text (goal: at most 3×), at a quarter of
// the catalogue and at its whole, with the growth between them;
// (b) the categories and locations worked out once per catalogue change, not per redraw;
// (c) the longest event-loop gap while typing and while scrolling the list (goal: 50 ms);
// (d) the longest event-loop gap while the camera's decoder takes 30 pictures a second
// for two seconds (goal: 50 ms), with how many it decoded and dropped.
#include "bench_figures.h"
#include "bench_sizes.h"
#include "platform/box_store.h"
#include "platform/one_shot_timer.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "screens/products/product_tiles.h"
#include "screens/products/products_screen.h"
#include "services/online_store/catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "widgets/code_capture/frame_decoding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

constexpr int kBrowserProducts = 20'000;
constexpr int kBrowserRounds = 5;
const QStringList kBrowserQueries{"kestrel", "gin no. 1", "70cl", "harbour rum"};

const char* browserMet(bool yes) { return yes ? "met" : "missed"; }

// The typing pause fires at the next turn of the loop, so that each keystroke is timed
// with the work it sets off.
class NextTurnTimer final : public platform::OneShotTimer {
public:
    NextTurnTimer()
    {
        timer_.setSingleShot(true);
        timer_.callOnTimeout([this] {
            if (fire_)
                fire_();
        });
    }
    void start(std::chrono::milliseconds, std::function<void()> onFire) override
    {
        fire_ = std::move(onFire);
        timer_.start(0);
    }
    void cancel() override { timer_.stop(); }
    bool pending() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// What one catalogue's browser shows of the figures.
struct BrowserFigures {
    bench::SizedRounds keystrokes; // beside the scans
    std::vector<double> filterings;
    int preparedTyping = 0;
    int preparedForStock = 0;
    double typingGap = 0;
    double scrollingGap = 0;
    qsizetype seen = 0;
};

// The browser over a generated catalogue of the products: (a) to (c).
std::optional<BrowserFigures> browse(int products)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"products_cache", "device_info", "tab_prefs"})
        await(boxes.open(QString::fromLatin1(name)));
    const Catalogue catalogue = bench::syntheticCatalogue(products);
    await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));

    std::vector<NextTurnTimer*> timers;
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(
            preferencesProvider, std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
        // Its catalogue has no pictures to fetch.
        state::overrideWithValue(networkAccessProvider, static_cast<QNetworkAccessManager*>(nullptr)),
        state::overrideWithValue(timerFactoryProvider, platform::OneShotTimerFactory([&timers] {
            auto timer = std::make_unique<NextTurnTimer>();
            timers.push_back(timer.get());
            return std::unique_ptr<platform::OneShotTimer>(std::move(timer));
        })),
    });
    if (!processUntil([&] { return container.read(productsProvider).valueOrNull() != nullptr; }, 120'000)) {
        std::printf("the catalogue did not load\n");
        return std::nullopt;
    }
    QWidget window;
    window.resize(1280, 800);
    const size_t timersBefore = timers.size();
    auto* screen = new lookup::ProductsScreen(container, &window);
    const std::unique_ptr<lookup::ProductsScreen> owned(screen);
    if (timers.size() != timersBefore + 1) {
        std::printf("the browser has no typing pause of its own\n");
        return std::nullopt;
    }
    NextTurnTimer* searchPause = timers.back();
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    const Catalogue shown = *container.read(productsProvider).valueOrNull();
    if (!processUntil([&] { return screen->ready() && screen->listedTitles().size() == shown.size(); }, 60'000)) {
        std::printf("the browser did not list the catalogue\n");
        return std::nullopt;
    }
    qsizetype variants = 0;
    for (const ProductRecord& product : shown)
        variants += product->variants.size();
    std::printf("product browser, %lld products of %d with %lld variants shown\n", static_cast<long long>(shown.size()),
        products, static_cast<long long>(variants));
    screen->chip(QStringLiteral("A\u2013Z"))->click();
    test::processFor(100);
    const int preparedBefore = screen->preparations();

    std::vector<QString> lowered;
    lowered.reserve(size_t(shown.size()));
    for (const ProductRecord& product : shown)
        lowered.push_back(product->title.toLower());
    BrowserFigures figures;
    std::vector<double>& scans = figures.keystrokes.floor;
    std::vector<double>& keystrokes = figures.keystrokes.work;
    std::vector<double>& filterings = figures.filterings;
    double& typingGap = figures.typingGap;
    qsizetype& seen = figures.seen;
    QLineEdit* field = screen->searchField();
    field->setFocus();
    for (int round = 0; round < kBrowserRounds; ++round) {
        for (const QString& query : kBrowserQueries) {
            QString typed;
            for (const QChar ch : query) {
                typed.append(ch);
                qsizetype found = 0;
                scans.push_back(bench::timedMs([&] {
                    for (const QString& title : lowered)
                        found += title.contains(typed) ? 1 : 0;
                }));
                test::EventLoopGaps gaps;
                gaps.start();
                keystrokes.push_back(bench::timedMs([&] {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(field, &down);
                    while (searchPause->pending())
                        QCoreApplication::processEvents();
                    screen->list()->viewport()->repaint();
                }));
                test::processFor(30);
                gaps.stop();
                typingGap = std::max(typingGap, gaps.longestMs());
                seen += found + screen->model()->rowCount();
                filterings.push_back(bench::timedMs([&] {
                    seen += lookup::browseProducts(*screen->model()->catalogue(), screen->filters()).size();
                }));
            }
            field->clear();
            test::processFor(30);
        }
    }
    const int preparedTyping = screen->preparations() - preparedBefore;
    figures.preparedTyping = preparedTyping;
    // One stock figure changes: the catalogue's figures are worked out again, once.
    const ShopifyProduct& first = *shown.first();
    container.notifier(productsProvider)
        .updateStockLocally(first.variants.first().inventoryItemId,
            first.variants.first().inventoryLevels.value(0).locationId, 42);
    processUntil([&] { return screen->preparations() > preparedBefore + preparedTyping; }, 10'000);
    test::processFor(300);

    // Scrolling the whole list.
    test::processFor(2000);
    QScrollBar* bar = screen->list()->verticalScrollBar();
    test::EventLoopGaps scrolling;
    scrolling.start();
    for (int step = 0; step < 200; ++step) {
        bar->setValue(bar->value() + 400);
        QCoreApplication::processEvents();
    }
    test::processFor(50);
    scrolling.stop();
    figures.preparedForStock = screen->preparations() - preparedBefore - preparedTyping;
    figures.scrollingGap = scrolling.longestMs();
    return figures;

}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<BrowserFigures> quarter = browse(kBrowserProducts / bench::kQuarter);
    const std::optional<BrowserFigures> whole = quarter ? browse(kBrowserProducts) : std::nullopt;
    if (!whole)
        return 1;
    bench::reportBothSizes("(a) keystroke beside the lowered-title scan", quarter->keystrokes, whole->keystrokes, 3);
    std::printf("    of which the filter and sort alone %.2f ms at the quarter, %.2f ms at the whole\n",
        bench::percentile(quarter->filterings, 0.5), bench::percentile(whole->filterings, 0.5));
    std::printf("(b) catalogue figures worked out %d times over %zu keystrokes, %d times for one changed stock figure\n",
        whole->preparedTyping, whole->keystrokes.work.size(), whole->preparedForStock);
    std::printf("(c) longest event-loop gap: typing %.1f ms, scrolling %.1f ms (goal at most 50 ms: %s)\n",
        whole->typingGap, whole->scrollingGap, browserMet(std::max(whole->typingGap, whole->scrollingGap) <= 50));

    // (d) The camera's pictures: 640 × 480 frames of noise and bars, 30 a second.
    QImage frame(640, 480, QImage::Format_RGB32);
    {
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), Qt::white);
        QRandomGenerator noise(7);
        for (int x = 40; x < 600; x += 3 + int(noise.bounded(4)))
            painter.fillRect(x, 120, 1 + int(noise.bounded(3)), 240, Qt::black);
    }
    ui::FrameDecoder decoder;
    int offered = 0;
    QTimer camera;
    camera.setInterval(33);
    QObject::connect(&camera, &QTimer::timeout, [&] {
        ++offered;
        decoder.offer([frame] { return frame; });
    });
    test::EventLoopGaps decoding;
    decoding.start();
    camera.start();
    test::processFor(2000);
    camera.stop();
    processUntil([&] { return !decoder.busy(); }, 10'000);
    decoding.stop();
    std::printf("(d) longest event-loop gap while decoding %d pictures (%lld dropped while one was decoded): %.1f ms "
                "(goal at most 50 ms: %s)\n",
        offered, static_cast<long long>(decoder.dropped()), decoding.longestMs(), browserMet(decoding.longestMs() <= 50));
    bench::keep(quarter->seen + whole->seen);
    return 0;
}
