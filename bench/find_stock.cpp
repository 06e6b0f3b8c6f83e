// Find Stock's figures over the shared generated catalogue (20,000 products, about
// 40,000 variants) and 50,000 catalogue rows from 20 suppliers, the screen shown at
// 1280 × 800 offscreen, each beside a floor measured in the same run:
// (a) a search keystroke of the Find Stock screen (the filter over the items, the list
// reset and the cards in sight made) beside one scan of the items' titles lowered for
// the typed text (goal: at most 3×), and whether the items were built again meanwhile
// (goal: only when a source changes);
// (b) the longest time the UI thread's event loop went without turning while the
// queries were typed through it, each keystroke waiting out the search delay (goal: at
// most 50 ms), and, beside it, a source change (one catalogue row added) rebuilding the
// items;
// (c) the restock list generation's work in memory over 5,000 orders of three lines,
// each part beside one plain tally pass over the orders' lines by variant: the merge of
// the generated lines into a list of 5,000 lines, put in the list's order (goal: at most
// 3×), and, reported beside it, the tally by SKU and by variant, the suggestions over
// the whole catalogue, the lines made from them, and the whole generation.
// Keystrokes and rounds are measured in turn with their floors so that a busy machine
// slows both alike; medians. One run; the figures are reported, never judged.
#include "bench_device.h"
#include "bench_figures.h"
#include "find_stock_rows.h"
#include "platform/box_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/suppliers/find_stock_list.h"
#include "screens/suppliers/find_stock_screen.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/online_store/sold_quantities.h"
#include "utils/stock/restock_lines.h"
#include "utils/stock/restock_merge.h"
#include "utils/stock/supplier_restock_suggestions.h"
#include "utils/suppliers/restock_offers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRows = 50'000;
constexpr int kSuppliers = 20;
constexpr int kOrders = 5'000;
constexpr int kLines = 5'000;
constexpr int kRounds = 9;
const QString kStoreId = QStringLiteral("bench_store");

const char* met(bool yes) { return yes ? "met" : "NOT met"; }

void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
    std::printf("%-52s %8.2f ms, floor %7.2f ms (%.2f×, goal ≤ %.0f×: %s)\n", what, bench::percentile(work, 0.5),
        bench::percentile(floor, 0.5), ratio, goal, met(ratio <= goal));
}

// Orders of three lines each over the catalogue's variants, the newest first.
QList<ShopifyOrder> ordersOver(const Catalogue& catalogue)
{
    std::vector<const ProductVariant*> variants;
    for (const ProductRecord& product : catalogue)
        for (const ProductVariant& variant : product->variants)
            variants.push_back(&variant);
    QList<ShopifyOrder> orders;
    orders.reserve(kOrders);
    for (int o = 0; o < kOrders; ++o) {
        ShopifyOrder order;
        order.id = QStringLiteral("gid://shopify/Order/%1").arg(o);
        for (int l = 0; l < 3; ++l) {
            const ProductVariant* variant = variants[std::size_t(o * 7 + l * 1031) % variants.size()];
            OrderLineItem line;
            line.quantity = 1 + (o + l) % 3;
            line.sku = variant->sku;
            line.variantId = variant->id;
            order.lineItems.append(line);
        }
        orders.append(order);
    }
    return orders;
}

// A figure reported beside its floor, with no goal of its own.
void figure(const char* what, const std::vector<double>& work, const std::vector<double>& floor)
{
    std::printf("%-52s %8.2f ms, floor %7.2f ms (%.2f×)\n", what, bench::percentile(work, 0.5),
        bench::percentile(floor, 0.5), bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::findStockRowsOver(shop, kRows, kSuppliers);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    std::printf("Find Stock: %lld catalogue rows over %lld variants, %d suppliers\n",
        static_cast<long long>(rows.size()), static_cast<long long>(variantCount), kSuppliers);

    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"supplier_catalogue", "suggestion_cache"})
        test::await(boxes.open(QString::fromLatin1(name)));
    {
        SupplierCatalogueCache cache(boxes.box(QStringLiteral("supplier_catalogue")));
        test::await(cache.read(kStoreId));
        test::await(cache.write(kStoreId, rows), 120'000);
    }
    std::vector<state::ProviderOverride> device = bench::signedInDevice(home, boxes, kStoreId);
    device.push_back(state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(shop)));
    state::ProviderContainer container(std::move(device));
    const state::Subscription catalogue = container.listen(supplierCatalogueProvider, [](const auto&, const auto&) {});
    if (!test::processUntil([&] { return container.read(activeSupplierCatalogueProvider).size() == kRows; }, 120'000)) {
        std::printf("the supplier catalogue did not load\n");
        return 1;
    }

    QWidget window;
    window.resize(1280, 800);
    auto* screen = new suppliers::FindStockScreen(container, &window);
    screen->resize(1280, 800);
    window.show();
    test::processUntil([&] { return screen->list()->cardAt(0) != nullptr; });
    const int builds = screen->builds();

    // (a) Keystrokes, each beside the floor.
    const QStringList queries{QStringLiteral("kestrel gin"), QStringLiteral("no. 1234"), QStringLiteral("supplier 7"),
        QStringLiteral("c4321"), QStringLiteral("unlisted 4")};
    std::vector<double> keystrokes, scans;
    qint64 sink = 0;
    for (const QString& query : queries) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            const QString typed = query.left(n);
            scans.push_back(bench::timedMs([&] {
                for (const FindStockItem& item : screen->index().items())
                    sink += item.title.toLower().contains(typed) ? 1 : 0;
            }));
            keystrokes.push_back(bench::timedMs([&] {
                screen->searchField()->setText(typed);
                screen->searchNow();
                screen->list()->makeCardsNow();
            }));
            sink += screen->list()->rowCount();
        }
    }
    screen->searchField()->clear();
    report("(a) search keystroke (filter, list, cards in sight)", keystrokes, scans, 3);
    std::printf("    items built again while typing: %d (goal: none: %s)\n", screen->builds() - builds,
        met(screen->builds() == builds));

    // (b) The same typing through the event loop, with the search delay.
    double longest = 0;
    QString worst;
    for (const QString& query : queries) {
        for (qsizetype n = 0; n <= query.size(); ++n) {
            // Each query's characters one at a time, then the box emptied.
            test::EventLoopGaps gaps;
            gaps.start();
            if (n < query.size()) {
                const QString c(query[n]);
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
                QApplication::sendEvent(screen->searchField(), &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
                QApplication::sendEvent(screen->searchField(), &release);
            } else {
                screen->searchField()->clear();
            }
            test::processUntil([&] { return screen->filter().search == screen->searchField()->text(); }, 5000);
            test::processUntil([] { return false; }, 20);
            gaps.stop();
            if (gaps.longestMs() > longest) {
                longest = gaps.longestMs();
                worst = n < query.size() ? "\"" + query.left(n + 1) + "\"" : QStringLiteral("the box emptied");
            }
        }
    }
    std::printf("(b) longest UI-thread gap while typing %8.1f ms, at %s (goal ≤ 50 ms: %s)\n", longest,
        qPrintable(worst), met(longest <= 50));
    SupplierProduct added = rows.back();
    added.supplierName = QStringLiteral("Bench Added Row");
    added.supplierCode = QStringLiteral("BENCH1");
    added.id = SupplierProduct::stableId(added.supplierId, added.supplierCode, added.supplierName, added.unitSize);
    // The typing's last paints settle first, so the gaps measured are the change's own.
    test::processUntil([&] { return screen->filter().search.isEmpty(); }, 5000);
    test::processUntil([] { return false; }, 300);
    test::EventLoopGaps rebuildGaps;
    rebuildGaps.start();
    QElapsedTimer rebuild;
    rebuild.start();
    container.notifier(supplierCatalogueProvider).addProduct(added);
    test::processUntil([&] { return screen->builds() > builds; }, 60'000);
    const double rebuildMs = bench::msSince(rebuild);
    test::processUntil([] { return false; }, 200);
    rebuildGaps.stop();
    std::printf("    a source change (one row added): items built again in %.1f ms; longest gap %.1f ms (goal ≤ 50 ms: %s)\n",
        rebuildMs, rebuildGaps.longestMs(), met(rebuildGaps.longestMs() <= 50));

    // (c) Generation's work in memory over 5,000 orders.
    const QList<ShopifyOrder> orders = ordersOver(shop);
    QHash<QString, QString> names;
    QList<Supplier> suppliers;
    for (int s = 0; s < kSuppliers; ++s) {
        Supplier supplier;
        supplier.id = QStringLiteral("s%1").arg(s);
        supplier.name = QStringLiteral("Supplier %1").arg(s);
        names.insert(supplier.id, supplier.name);
        suppliers.append(supplier);
    }
    QList<SupplierProduct> offered;
    for (const SupplierProduct& row : rows)
        if (row.shopifyProductId)
            offered.append(row);
    const RestockOffers offers = offersFromCatalogue(offered, shop, names);
    const RestockAuthor author{QStringLiteral("Sam"), QStringLiteral("device-1"), QDateTime(QDate(2026, 12, 17), QTime(9, 0))};
    QList<RestockSuggestion> earlier;
    for (int i = 0; earlier.size() < kLines; ++i) {
        const ProductRecord& product = shop[i % shop.size()];
        earlier.append(RestockSuggestion{product, &product->variants.front(), RestockReason::soldRecently, 1, 0, 6});
    }
    const QList<RestockItem> existing
        = sortedRestockList(generatedRestockLines(earlier, offers, {}, suppliers, author));
    std::vector<double> tallies, plainTallies, suggesting, making, merges;
    qsizetype suggested = 0;
    for (int r = 0; r < kRounds; ++r) {
        plainTallies.push_back(bench::timedMs([&] {
            QHash<QString, qint64> byVariant;
            for (const ShopifyOrder& order : orders)
                for (const OrderLineItem& line : order.lineItems)
                    byVariant[line.variantId.value_or(QString())] += line.quantity;
            sink += byVariant.size();
        }));
        SoldTally sold;
        tallies.push_back(bench::timedMs([&] { sold = tallySoldQuantities(orders); }));
        QList<RestockSuggestion> suggestions;
        suggesting.push_back(bench::timedMs(
            [&] { suggestions = buildRestockSuggestions(false, shop, sold.bySku, sold.byVariantId, {}); }));
        suggested = suggestions.size();
        QList<RestockItem> generated;
        making.push_back(bench::timedMs(
            [&] { generated = generatedRestockLines(suggestions, offers, existing, suppliers, author); }));
        merges.push_back(bench::timedMs([&] {
            const RestockMergeResult merge = mergeRestockItems(existing, std::move(generated));
            sink += withMergedLines(existing, merge.upserts).size() + merge.stale.size();
        }));
    }
    std::vector<double> whole;
    for (std::size_t r = 0; r < std::size_t(kRounds); ++r)
        whole.push_back(tallies[r] + suggesting[r] + making[r] + merges[r]);
    std::printf("(c) %lld suggestions from %d orders merged into %lld lines, beside a plain tally of the orders\n",
        static_cast<long long>(suggested), kOrders, static_cast<long long>(existing.size()));
    report("    its merge (into the list, in the list's order)", merges, plainTallies, 3);
    figure("    its tally (by SKU and by variant)", tallies, plainTallies);
    figure("    its suggestions over the 40,000 variants", suggesting, plainTallies);
    figure("    the lines made from the suggestions", making, plainTallies);
    figure("    the whole generation", whole, plainTallies);
    std::printf("[%lld]\n", static_cast<long long>(sink % 10));
    delete screen;
    return 0;
}
