// The supplier reorder screen over a shop of about 40,000 variants (20,000 products),
// 5,000 reorder rules and 50,000 mapped rows of 40 suppliers, beside one supplier of
// 2,000 mapped rows, shown at 1280 × 800 offscreen, each figure beside a floor measured in
// the same run:
// (a) the all-suppliers groups (every variant below its minimum with its supplier, stock
// over every location, rule and mapped row, grouped and sorted) beside a plain pass that
// sums every variant's stock into a hash by id and puts every mapped row into a hash by
// variant (goal: at most 3×);
// (b) one supplier's lines (its rows, their stock, minimum, suggestion and the other
// suppliers' offers) beside the same pass (goal: at most 3×);
// (c) a stepper press on a card: what the list repainted for it (goal: that card alone);
// (d) the supplier's view opened in a container (its lines worked out on the thread
// pool), then scrolled a screen at a time through its 2,000 cards, with the longest time
// the UI thread's event loop went without turning over (goal: at most 50 ms).
// Each figure of (a) and (b) is the median of several rounds, its floor measured in the
// same round. One run; the figures are reported, never judged.
#include "bench_device.h"
#include "bench_figures.h"
#include "find_stock_rows.h"
#include "platform/box_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/catalogue_cache.h"
#include "screen_scroll.h"
#include "screens/purchasing/reorder_line_delegate.h"
#include "screens/purchasing/reorder_list_model.h"
#include "screens/purchasing/supplier_reorder_screen.h"
#include "support/event_loop_gaps.h"
#include "support/painted_region.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/purchasing/reorder_lines.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kOtherRows = 50'000;
constexpr int kOtherSuppliers = 40;
constexpr int kOwnRows = 2'500; // four in five mapped: 2,000
constexpr int kRules = 5'000;
constexpr int kRounds = 7;
const QString kSupplier = QStringLiteral("RE");
const QString kStoreId = QStringLiteral("bench_myshopify_com");

const char* met(bool yes) { return yes ? "met" : "missed"; }

// Rules on every eighth variant, each naming a supplier on every other one.
QList<ReorderThreshold> syntheticRules(const Catalogue& shop)
{
    QList<ReorderThreshold> rules;
    int n = 0;
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants) {
            if (n++ % 8 != 0 || rules.size() == kRules)
                continue;
            ReorderThreshold rule;
            rule.variantId = variant.id;
            rule.productTitle = product->title;
            rule.variantTitle = variant.title;
            rule.threshold = 4 + n % 5;
            rule.reorderQty = 1 + n % 3;
            if (n % 2 == 0)
                rule.supplierId = QStringLiteral("S%1").arg(n % kOtherSuppliers);
            rules.append(rule);
        }
    }
    return rules;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    QList<SupplierProduct> rows = bench::findStockRowsOver(shop, kOtherRows, kOtherSuppliers);
    rows.append(bench::syntheticSupplierRowsOver(shop, kSupplier, kOwnRows, 7));
    const QList<ReorderThreshold> rules = syntheticRules(shop);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    qint64 seen = 0;

    // (a) and (b): the pure work, each beside the plain pass of the same round.
    std::vector<double> groups, lines, floors;
    qsizetype groupCount = 0;
    qsizetype listed = 0;
    qsizetype ownLines = 0;
    for (int round = 0; round < kRounds; ++round) {
        floors.push_back(bench::timedMs([&] { seen += bench::variantAndRowPass(shop, rows); }));
        groups.push_back(bench::timedMs([&] {
            const QList<ReorderGroup> made = reorderGroups(rows, shop, {}, rules);
            groupCount = made.size();
            listed = 0;
            for (const ReorderGroup& group : made)
                listed += group.items.size();
        }));
        lines.push_back(bench::timedMs([&] {
            const SupplierReorderLines made = supplierReorderLines(kSupplier, rows, shop, {}, rules, false);
            ownLines = made.mapped.size();
        }));
    }
    const double floor = bench::percentile(floors, 0.5);
    const double group = bench::percentile(groups, 0.5);
    const double line = bench::percentile(lines, 0.5);
    std::printf("supplier reorder: %lld shop variants, %lld rules, %d rows of %d suppliers, one supplier of %lld mapped "
                "rows\n",
        static_cast<long long>(variantCount), static_cast<long long>(rules.size()), kOtherRows, kOtherSuppliers,
        static_cast<long long>(ownLines));
    std::printf("(a) the all-suppliers groups (%lld groups, %lld variants below their minimum) %.2f ms beside a plain "
                "pass over the variants and rows %.2f ms: %.2f× (goal ≤ 3×: %s)\n",
        static_cast<long long>(groupCount), static_cast<long long>(listed), group, floor, group / std::max(floor, 1e-3),
        met(group <= 3 * floor));
    std::printf("(b) one supplier's lines %.2f ms beside the same pass %.2f ms: %.2f× (goal ≤ 3×: %s)\n", line, floor,
        line / std::max(floor, 1e-3), met(line <= 3 * floor));

    QWidget window;
    window.resize(1280, 800);
    window.show();
    test::processFor(50);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    // The screen reads the shop catalogue as the device has it cached.
    test::await(boxes.open(QStringLiteral("products_cache")));
    test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(shop), 120'000);
    std::vector<state::ProviderOverride> device = bench::signedInDevice(home, boxes, kStoreId);
    device.push_back(state::overrideWithValue(activeSupplierCatalogueProvider, rows));
    state::ProviderContainer container(std::move(device));
    if (!test::processUntil([&] { return container.read(productsProvider).valueOrNull() != nullptr; }, 120'000)) {
        std::printf("the shop catalogue did not load\n");
        return 1;
    }

    // (d) first: opened, then scrolled.
    test::EventLoopGaps opening;
    opening.start();
    auto* screen = new purchasing::SupplierReorderScreen(container, kSupplier, &window);
    screen->resize(window.size());
    screen->show();
    test::processUntil([&] { return screen->showsLines(); }, 60'000);
    QListView* list = screen->list();
    test::processUntil([&] { return list->verticalScrollBar()->maximum() > 0; }, 60'000);
    test::processFor(300);
    opening.stop();

    // (c) A press on the plus of the first card on screen, until its repaint.
    test::PaintedRegion recorder(list->viewport());
    test::processFor(200);
    int alone = 0;
    std::vector<double> presses;
    for (int round = 0; round < 2 * kRounds; ++round) {
        const QModelIndex shown = list->indexAt(QPoint(10, 60));
        const QRect card = list->visualRect(shown);
        recorder.region = {};
        presses.push_back(bench::timedMs([&] {
            screen->stepQuantity(shown.row(), screen->model()->quantityAt(shown.row()) + 1);
        }));
        test::processUntil([&] { return !recorder.region.isEmpty(); }, 2000);
        test::processFor(10);
        alone += card.contains(recorder.region.boundingRect()) ? 1 : 0;
    }
    std::printf("(c) a stepper press %.3f ms; repainted its card alone %d of %d times (goal: every time: %s)\n",
        bench::percentile(presses, 0.5), alone, 2 * kRounds, met(alone == 2 * kRounds));

    const bench::ScreenScroll run = bench::scrollToEnd(list);
    std::printf("(d) opened with the longest UI-thread gap %.1f ms; scrolled %d entries over %d screens in %.0f ms%s: "
                "longest UI-thread gap %.1f ms (goal ≤ 50 ms: %s)\n",
        opening.longestMs(), screen->model()->rowCount(), run.screens, run.totalMs,
        run.reached ? "" : " (did not reach the end)", run.longestGapMs, met(run.reached && run.longestGapMs <= 50));
    delete screen;
    return seen < 0 ? 1 : 0;
}
