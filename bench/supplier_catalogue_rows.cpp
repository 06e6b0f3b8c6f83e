// The supplier catalogue tab's rows for one supplier of 5,000 rows over a shop of about
// 40,000 variants (20,000 products), shown at 1280 × 800 offscreen, each figure beside a
// floor measured in the same run:
// (a) the tab's way to its first screen of rows: the lookup of shop products by id, the
// rows' index, the list's entries and the first visible row cards drawn by the tab's
// delegate, beside a plain pass over the 5,000 rows that gives each its mapped product
// from a ready hash and the text of its card (its name and detail line) — what a list
// that made every row up front would at least do (goal: at most 2×);
// (b) scrolling all 5,000 rows a screen at a time, 60 screens a second, and the longest
// time the UI thread's event loop went without turning (goal: at most 50 ms);
// (c) the mapping sheet's and the add-shop-products sheet's search index over every
// variant, built on the thread pool as the sheets build it, from the call to the index
// in hand, beside a plain pass over the variants that lowers the texts the index
// searches (goal: at most 2×); and each sheet opened, a search typed into it while its
// index is built, and closed, with the time to the index in hand and the longest
// event-loop gap from the opening to the close (goal: at most 50 ms).
// Each figure is the median of several rounds, its floor measured in the same round.
// One run; the figures are reported, never judged.
#include "bench_figures.h"
#include "screen_scroll.h"
#include "models/online_store/shopify_product.h"
#include "screens/suppliers/add_shop_products_sheet.h"
#include "screens/suppliers/catalogue_list_model.h"
#include "screens/suppliers/catalogue_row_delegate.h"
#include "screens/suppliers/mapping_sheet.h"
#include "screens/suppliers/shop_variant_index_loader.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/suppliers/catalogue_tab_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kRows = 5'000;
constexpr int kProducts = 20'000;
constexpr int kRounds = 7;
const QString kSupplier = QStringLiteral("S0");

const char* met(bool yes) { return yes ? "met" : "missed"; }


// A list set up as the catalogue tab sets up its own.
QListView* catalogueList(QWidget* parent, suppliers::CatalogueListModel* model)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setItemDelegate(new suppliers::CatalogueRowDelegate(list));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setLayoutMode(QListView::Batched);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->resize(parent->size());
    return list;
}

struct Opening {
    double build = 0; // the index alone, from the call to it in hand on this thread
    double ready = 0; // from the sheet's opening to its index in hand
    double gap = 0;   // the longest event-loop gap from the opening to the sheet closed
    double floor = 0;
};

// Builds the index as the sheets do, and times it.
double buildOffThread(ShopVariantSearchIndex::Order order, const Catalogue& products)
{
    QObject owner;
    suppliers::SharedShopVariantIndex index;
    QElapsedTimer clock;
    clock.start();
    suppliers::loadShopVariantIndex(&owner, products, order, [&](suppliers::SharedShopVariantIndex made) { index = made; });
    test::processUntil([&] { return index != nullptr; }, 60'000);
    return bench::msSince(clock);
}

// Opens the sheet over the window, types a search into it while its index is built,
// and times the opening to the index in hand; then closes it.
template <typename Sheet, typename Make, typename Ready>
Opening openSheet(QWidget* window, Make make, Ready ready)
{
    Opening opening;
    test::EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    Sheet* sheet = make(window);
    sheet->show();
    QLineEdit* field = sheet->searchField();
    int typed = 0;
    const QString query = QStringLiteral("kestrel");
    QTimer typing;
    typing.setInterval(5);
    QObject::connect(&typing, &QTimer::timeout, field, [&] {
        if (typed >= query.size())
            return;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(query[typed++]));
        QApplication::sendEvent(field, &key);
    });
    typing.start();
    test::processUntil([&] { return ready(sheet); }, 60'000);
    opening.ready = bench::msSince(clock);
    test::processFor(30);
    typing.stop();
    delete sheet;
    test::processFor(10);
    gaps.stop();
    opening.gap = gaps.longestMs();
    return opening;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::syntheticSupplierRowsOver(shop, kSupplier, kRows, 7);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    std::printf("supplier catalogue rows: one supplier of %d rows over %lld shop variants\n", kRows,
        static_cast<long long>(variantCount));
    qsizetype seen = 0;

    QWidget window;
    window.resize(1280, 800);
    window.show();
    test::processFor(50);

    // (a) The first screen of rows.
    {
        const QHash<QString, ProductRecord> ready = productLookup(shop);
        std::vector<double> tabs;
        std::vector<double> lookups;
        std::vector<double> indexes;
        std::vector<double> floors;
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(bench::timedMs([&] {
                for (const SupplierProduct& row : rows) {
                    const ProductRecord product
                        = row.shopifyProductId ? ready.value(*row.shopifyProductId) : ProductRecord();
                    seen += row.supplierName.size() + suppliers::catalogueRowDetail(row).size() + (product ? 1 : 0);
                }
            }));
            QWidget page(&window);
            page.resize(window.size());
            auto* model = new suppliers::CatalogueListModel(&page);
            QListView* list = catalogueList(&page, model);
            page.show();
            test::processFor(20);
            double lookup = 0;
            double indexing = 0;
            tabs.push_back(bench::timedMs([&] {
                std::optional<CatalogueRowIndex> index;
                indexing = bench::timedMs([&] { index.emplace(rows, kSupplier); });
                QHash<QString, ProductRecord> byId;
                lookup = bench::timedMs([&] { byId = productLookup(shop); });
                const CatalogueGroups groups = filterCatalogueRows(*index, {}, {});
                model->setContent(*index, groups, {}, std::move(byId), false);
                // What the list's delayed layout does first, then the first screen drawn.
                list->doItemsLayout();
                list->viewport()->repaint();
            }));
            lookups.push_back(lookup);
            indexes.push_back(indexing);
            seen += model->rowCount();
        }
        const double tab = bench::percentile(tabs, 0.5);
        const double floor = bench::percentile(floors, 0.5);
        std::printf("(a) lookup and first visible rows %.2f ms (the product lookup %.2f ms, the rows' index %.2f ms) "
                    "beside a plain pass over the rows %.2f ms: %.2f× (goal ≤ 2×: %s)\n",
            tab, bench::percentile(lookups, 0.5), bench::percentile(indexes, 0.5), floor, tab / std::max(floor, 1e-3),
            met(tab <= 2 * floor));
    }

    // (b) Scrolling every row.
    {
        QWidget page(&window);
        page.resize(window.size());
        auto* model = new suppliers::CatalogueListModel(&page);
        QListView* list = catalogueList(&page, model);
        const CatalogueRowIndex index(rows, kSupplier);
        model->setContent(index, filterCatalogueRows(index, {}, {}), {}, productLookup(shop), false);
        page.show();
        // The batched layout has placed every row before the scrolling starts.
        test::processUntil([&] { return list->verticalScrollBar()->maximum() > 0; }, 60'000);
        test::processFor(300);
        const bench::ScreenScroll run = bench::scrollToEnd(list);
        std::printf("(b) scrolled %d rows over %d screens in %.0f ms%s: longest UI-thread gap %.1f ms (goal ≤ 50 ms: "
                    "%s)\n",
            kRows, run.screens, run.totalMs, run.reached ? "" : " (did not reach the end)", run.longestGapMs,
            met(run.reached && run.longestGapMs <= 50));
    }

    // (c) The sheets' search indexes, against a plain pass lowering the same texts.
    const auto lowerEveryVariant = [&] {
        for (const ProductRecord& product : shop) {
            const QString title = product->title.toLower();
            for (const ProductVariant& variant : product->variants) {
                seen += title.size() + variant.sku.value_or(QString()).toLower().size()
                    + variant.barcode.value_or(QString()).toLower().size() + variant.title.toLower().size();
            }
        }
    };
    const SupplierProduct unmapped = [&] {
        for (const SupplierProduct& row : rows) {
            if (!row.shopifyProductId)
                return row;
        }
        return rows.front();
    }();
    std::vector<Opening> mapping;
    std::vector<Opening> adding;
    for (int round = 0; round < kRounds; ++round) {
        Opening map = openSheet<suppliers::MappingSheet>(
            &window,
            [&](QWidget* parent) {
                suppliers::MappingSheet::Config config{
                    .row = unmapped,
                    .onSelect = [](ProductMatch, QWidget*) -> QCoro::Task<bool> { co_return false; },
                    .products = shop,
                };
                return new suppliers::MappingSheet(std::move(config), parent);
            },
            [](suppliers::MappingSheet* sheet) { return sheet->searchIndex() != nullptr; });
        map.floor = bench::timedMs(lowerEveryVariant);
        map.build = buildOffThread(ShopVariantSearchIndex::Order::catalogue, shop);
        mapping.push_back(map);
        Opening add = openSheet<suppliers::AddShopProductsSheet>(
            &window,
            [&](QWidget* parent) {
                suppliers::AddShopProductsSheet::Config config{
                    .products = shop, .onAdd = [](QList<suppliers::ShopVariantPick>) -> QCoro::Task<> { co_return; }};
                return new suppliers::AddShopProductsSheet(std::move(config), parent);
            },
            [](suppliers::AddShopProductsSheet* sheet) { return sheet->model()->hasIndex(); });
        add.floor = bench::timedMs(lowerEveryVariant);
        add.build = buildOffThread(ShopVariantSearchIndex::Order::byTitle, shop);
        adding.push_back(add);
    }
    const auto report = [](const char* name, const std::vector<Opening>& openings) {
        std::vector<double> build;
        std::vector<double> ready;
        std::vector<double> gap;
        std::vector<double> floor;
        for (const Opening& opening : openings) {
            build.push_back(opening.build);
            ready.push_back(opening.ready);
            gap.push_back(opening.gap);
            floor.push_back(opening.floor);
        }
        const double b = bench::percentile(build, 0.5);
        const double f = bench::percentile(floor, 0.5);
        const double g = bench::percentile(gap, 0.5);
        std::printf("(c) %s: index built on the thread pool in %.1f ms beside a plain pass lowering the variants' texts "
                    "%.1f ms: %.2f× (goal ≤ 2×: %s); the sheet opened to its index in hand in %.1f ms while typing, "
                    "longest UI-thread gap until it closed %.1f ms (worst round %.1f ms; goal ≤ 50 ms: %s)\n",
            name, b, f, b / std::max(f, 1e-3), met(b <= 2 * f), bench::percentile(ready, 0.5), g,
            *std::max_element(gap.begin(), gap.end()), met(g <= 50));
    };
    report("mapping sheet", mapping);
    report("add shop products sheet", adding);
    // Read so that the work it counts is not left out.
    return seen < 0 ? 1 : 0;
}
