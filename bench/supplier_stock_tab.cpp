// The supplier Stock tab of one supplier with 2,000 rows mapped to a shop of about 40,000
// variants (20,000 products), beside 50,000 mapped rows of 40 other suppliers, shown at
// 1280 × 800 offscreen, each figure beside a floor measured in the same run:
// (a) the tab's rows (the supplier's mapped rows, each variant's stock over every
// location, its product and variant, its minimum and the other suppliers' offers, each
// looked up once), the tab's list given them and its first screen drawn, beside a plain pass
// that sums every variant's stock into a hash by id and puts every mapped row into a
// hash by variant, what a tab that looked everything up once would at least do (goal: at
// most 3×);
// (b) a cart toggle from the row's button, another line keeping the cart's banner shown:
// the tab's own answer to the press, and what the list repainted for it (goal: that
// row's button alone);
// (c) the tab opened in a container (its rows worked out on the thread pool), then
// scrolled a screen at a time to the end, a row's cart button pressed at each screen,
// with the longest time the UI thread's event loop went without turning over each
// (goal: at most 50 ms).
// Each figure of (a) and (b) is the median of several rounds, its floor measured in the
// same round. One run; the figures are reported, never judged.
#include "bench_device.h"
#include "bench_figures.h"
#include "screen_scroll.h"
#include "find_stock_rows.h"
#include "platform/box_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/stock_list_model.h"
#include "screens/purchasing/stock_row_delegate.h"
#include "screens/purchasing/stock_tab.h"
#include "support/event_loop_gaps.h"
#include "support/painted_region.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/purchasing/stock_tab_rows.h"

#include <QApplication>
#include <QListView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kOtherRows = 50'000;
constexpr int kOtherSuppliers = 40;
constexpr int kOwnRows = 2'500; // four in five mapped: 2,000
constexpr int kRounds = 7;
const QString kSupplier = QStringLiteral("TAB");
const QString kStoreId = QStringLiteral("bench_myshopify_com");

const char* met(bool yes) { return yes ? "met" : "missed"; }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    QList<SupplierProduct> rows = bench::findStockRowsOver(shop, kOtherRows, kOtherSuppliers);
    const QList<SupplierProduct> own = bench::syntheticSupplierRowsOver(shop, kSupplier, kOwnRows, 7);
    rows.append(own);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    qsizetype mapped = 0;
    for (const SupplierProduct& row : own)
        mapped += row.shopifyVariantId ? 1 : 0;
    std::printf("supplier stock tab: one supplier of %lld mapped rows over %lld shop variants, beside %d rows of %d "
                "other suppliers\n",
        static_cast<long long>(mapped), static_cast<long long>(variantCount), kOtherRows, kOtherSuppliers);
    qint64 seen = 0;

    QWidget window;
    window.resize(1280, 800);
    window.show();
    test::processFor(50);

    // The tab in a container, opened (the first figure of (c)).
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    std::vector<state::ProviderOverride> device = bench::signedInDevice(home, boxes, kStoreId);
    device.push_back(state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(shop)));
    device.push_back(state::overrideWithValue(activeSupplierCatalogueProvider, rows));
    state::ProviderContainer container(std::move(device));
    test::EventLoopGaps opening;
    opening.start();
    purchasing::StockTab* tab = nullptr;
    QListView* list = nullptr;
    QScrollBar* bar = nullptr;
    const auto openTab = [&] {
        delete tab;
        tab = new purchasing::StockTab(container, kSupplier, &window);
        tab->resize(window.size());
        tab->show();
        list = tab->list();
        bar = list->verticalScrollBar();
        // The batched layout has placed every row.
        test::processUntil([&] { return bar->maximum() > 0; }, 60'000);
        test::processFor(300);
    };
    openTab();
    opening.stop();

    // (a) The tab's rows and its first screen.
    {
        std::vector<double> tabs;
        std::vector<double> builds;
        std::vector<double> floors;
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(bench::timedMs([&] { seen += bench::variantAndRowPass(shop, rows); }));
            double build = 0;
            tabs.push_back(bench::timedMs([&] {
                StockTabRows made;
                build = bench::timedMs([&] { made = stockTabRows(kSupplier, rows, shop, {}, {}); });
                tab->model()->setRows(std::move(made));
                list->doItemsLayout();
                list->viewport()->repaint();
            }));
            builds.push_back(build);
            seen += tab->model()->rowCount();
            test::processFor(20);
        }
        const double tab = bench::percentile(tabs, 0.5);
        const double floor = bench::percentile(floors, 0.5);
        std::printf("(a) the rows and first screen %.2f ms (the rows alone %.2f ms) beside a plain pass over the "
                    "variants and rows %.2f ms: %.2f× (goal ≤ 3×: %s)\n",
            tab, bench::percentile(builds, 0.5), floor, tab / std::max(floor, 1e-3), met(tab <= 3 * floor));
    }


    // (b) and (c) on a tab as it made itself, its headers on their entries.
    openTab();

    // (b) Toggles of the first row on screen, each until its repaint; another line keeps
    // the cart's banner shown throughout.
    test::PaintedRegion recorder(list->viewport());
    tab->toggleCart(tab->model()->listRowOf(tab->model()->content().rows.back().variantId()));
    // The banner's arrival lays the list out again: the rounds start once it has painted
    // and a tenth of a second has gone by without a paint (five seconds at the most).
    test::processUntil([&] { return !recorder.region.isEmpty(); }, 2000);
    for (int quiet = 0; quiet < 50; ++quiet) {
        recorder.region = {};
        test::processFor(100);
        if (recorder.region.isEmpty())
            break;
    }
    std::vector<double> presses;
    int alone = 0;
    const int first = tab->model()->listRowOf(tab->model()->content().rows.front().variantId());
    for (int round = 0; round < 2 * kRounds; ++round) {
        recorder.region = {};
        const QRect button = purchasing::StockRowDelegate::cartButtonRect(list->visualRect(tab->model()->index(first)));
        presses.push_back(bench::timedMs([&] { tab->toggleCart(first); }));
        test::processUntil([&] { return !recorder.region.isEmpty(); }, 2000);
        test::processFor(10);
        alone += recorder.region.boundingRect() == button ? 1 : 0;
    }
    std::printf("(b) a cart toggle %.3f ms; repainted the row's button alone %d of %d times (goal: every time: %s)\n",
        bench::percentile(presses, 0.5), alone, 2 * kRounds, met(alone == 2 * kRounds));

    // (c) Scrolling every row, a toggle on each screen.
    const bench::ScreenScroll run = bench::scrollToEnd(list, [&] {
        const QModelIndex shown = list->indexAt(QPoint(10, list->viewport()->height() / 2));
        if (shown.isValid() && tab->model()->rowAt(shown.row()))
            tab->toggleCart(shown.row());
    });
    std::printf("(c) opened with the longest UI-thread gap %.1f ms; scrolled %lld rows over %d screens in %.0f ms%s, "
                "%lld lines in the cart: longest UI-thread gap %.1f ms (goal ≤ 50 ms: %s)\n",
        opening.longestMs(), static_cast<long long>(tab->model()->content().rows.size()), run.screens, run.totalMs,
        run.reached ? "" : " (did not reach the end)",
        static_cast<long long>(container.read(reorderCartProvider).value(kSupplier).size()), run.longestGapMs,
        met(run.reached && opening.longestMs() <= 50 && run.longestGapMs <= 50));
    delete tab;
    return seen < 0 ? 1 : 0;
}
