// The overstock and missing-cost reports over the generated catalogue (20,000 products,
// about 40,000 variants with three stock levels each) and 50,000 supplier offers.
// - The overstock lines built and sorted worst first beside a plain pass over the variants
//   summing their levels (goal: at most 3×).
// - The missing-cost report built, filtered and sorted beside the same plain pass (goal:
//   at most 3×).
// - Both screens, shown at 1280 × 800 offscreen: the longest event-loop gap while their
//   lists scroll to the end, and while each opens with its report built on the thread
//   pool as its providers build it (goal: at most 50 ms).
// - 500 supplier costs applied on the fake online store from the missing-cost screen
//   beside 500 bare cost requests (goal: at most 1.2×), with one catalogue patch.
// Each report is built over the catalogue's keys, made once for the catalogue as the app
// makes them when it changes, and over the units sold and the offers by the keys'
// numbering, made once when those change; the times to make them are shown beside the
// floor too, with no goal. Medians of the rounds, each measured in turn with its floor, so that a busy
// machine slows both alike.
#include "bench_figures.h"
#include "screen_scroll.h"
#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/stock/overstock_providers.h"
#include "providers/value_releaser_provider.h"
#include "screens/finance/stock/finance_missing_cost_screen.h"
#include "screens/finance/stock/finance_overstock_screen.h"
#include "screens/finance/stock/missing_cost_rows.h"
#include "screens/finance/stock/overstock_card_list.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

// Times the building of two stock reports, then the screens that show them, then a batch of cost
// writes against a fake store. The first stage fills the two report lists, which the scrolling
// stage hands to the screens ready made; the opening stage starts again from the catalogue, sales
// and offers, so that the building happens while a screen is open. The cost stage shares none of
// this data and makes its own 500 products. Each stage has its own temporary folder and provider
// container where it needs them, and a screen that never shows its rows ends the run with code 1.
constexpr int kProducts = 20'000;
constexpr int kSupplierRows = 50'000;
constexpr int kRounds = 11;
constexpr int kCosts = 500;

const char* met(bool yes) { return yes ? "met" : "missed"; }

// 50,000 offers spread over the variants, some at no cost.
RestockOffers syntheticOffers(const Catalogue& catalogue)
{
    // The ids are laid out flat so that an offer can pick its variant by position. The catalogue
    // must have at least one variant, as the position is taken modulo their number.
    QStringList variants;
    for (const ProductRecord& product : catalogue)
        for (const ProductVariant& variant : product->variants)
            variants.append(variant.id);
    RestockOffers offers;
    for (int i = 0; i < kSupplierRows; ++i) {
        SupplierOffer offer;
        offer.supplierId = QStringLiteral("s%1").arg(i % 40);
        offer.supplierName = QStringLiteral("Supplier %1").arg(i % 40);
        // Costs run from 8.0 to 47.9 in tenths: offer 1 costs 8 + 37 / 10 = 11.7, and offer 11
        // costs 8 + 7 / 10 = 8.7, since 407 wraps to 7. One offer in 17 costs 0.
        offer.bottleCost = i % 17 == 0 ? 0 : 8 + (i * 37 % 400) / 10.0;
        // The stride of 7919 scatters neighbouring offers over the catalogue. As there are more
        // offers than variants, some variants get several, from different suppliers.
        offers[variants[(i * 7919) % variants.size()]].append(offer);
    }
    // Sorted only once all offers are in, since a variant's offers arrive far apart in the loop
    // above. Only the values are replaced, so the iterator stays valid.
    for (auto it = offers.begin(); it != offers.end(); ++it)
        it.value() = sortOffers(it.value());
    return offers;
}

// A variant in three without its cost, and a third of them sold over the window.
Catalogue withMissingCosts(const Catalogue& catalogue, SoldUnits& sold)
{
    // Returns a new catalogue and leaves the given one alone; the units sold are added to the map
    // the caller passes. The variants keep their ids, so the sales and the offers made later match
    // the new catalogue.
    Catalogue changed;
    changed.reserve(catalogue.size());
    // Counts variants across products, not within each one, so the pattern doesn't restart with
    // every product.
    int n = 0;
    for (const ProductRecord& product : catalogue) {
        // Works on a copy of the product, which is then wrapped in a record of its own, so the
        // record in the given catalogue keeps its costs.
        ShopifyProduct copy = *product;
        for (ProductVariant& variant : copy.variants) {
            if (n % 3 == 0)
                variant.unitCost.reset();
            // Two variants in three get a sales entry, those without a cost among them. Variant 3
            // has no cost and 3 sold, variant 4 has no entry, and variant 5 keeps its cost with 5
            // sold. The entry can hold 0, as for variant 23.
            if (n % 3 != 1)
                sold.insert(variant.id, n % 23);
            ++n;
        }
        changed.append(makeProductRecord(std::move(copy)));
    }
    return changed;
}

// A report provider that holds the given report, built already.
template <typename T>
state::ProviderOverride heldReport(const state::NotifierProvider<BackgroundReportNotifier<T>>& provider, T report)
{
    // The report is captured by value at both levels, so the provider can be created at any time
    // after this function returns. The plan carries finished data, so no build takes place while
    // the scrolling or the cost writes are measured.
    return state::overrideProvider(provider, [report](state::Ref& owner) {
        return std::make_unique<BackgroundReportNotifier<T>>(QStringLiteral("held report"),
            [report](state::Ref&) { return BackgroundReportPlan<T>::shown(state::AsyncValue<T>::data(report)); },
            owner.read(valueReleaserProvider));
    });
}

qint64 plainPass(const Catalogue& catalogue)
{
    // The least work a report could do: it reads each stock level once and keeps nothing but the
    // sum, which is returned so that the timed call has a result to hold on to.
    qint64 units = 0;
    for (const ProductRecord& product : catalogue)
        for (const ProductVariant& variant : product->variants)
            for (const InventoryLevel& level : variant.inventoryLevels)
                units += level.available;
    return units;
}

void reportFigures(const Catalogue& catalogue, const SoldUnits& sold, const RestockOffers& offers,
    QList<OverstockItem>& overstock, QList<MissingCostItem>& missing)
{
    std::vector<double> passes;
    std::vector<double> keyings;
    std::vector<double> numberings;
    std::vector<double> builds;
    std::vector<double> missingBuilds;
    // The keys the builders use are made once, outside the rounds. The sales and offers are
    // numbered by these same keys, so the three must be passed on together and remade together.
    const ReportCatalogue keyed = reportCatalogueOf(catalogue, BarIdentity::builtIn());
    const VariantSales soldByVariant = variantSalesOf(keyed, sold);
    const VariantOffers offersByVariant = variantOffersOf(keyed, offers);
    for (int round = 0; round < kRounds; ++round) {
        passes.push_back(bench::timedMs([&] { bench::keep(plainPass(catalogue)); }));
        // Made again here only to be timed; the builders below go on using the keys made before
        // the loop.
        keyings.push_back(bench::timedMs([&] { bench::keep(reportCatalogueOf(catalogue, BarIdentity::builtIn()).stock.size()); }));
        numberings.push_back(bench::timedMs([&] {
            bench::keep(variantSalesOf(keyed, sold).size() + variantOffersOf(keyed, offers).size());
        }));
        // The list is overwritten each round, and the last round's result is what the caller
        // receives. The two numbers must match those in openingFigures for both stages to build
        // the same report.
        builds.push_back(bench::timedMs([&] { overstock = buildOverstockItems(keyed, soldByVariant, offersByVariant, 180, 6); }));
        // Building, filtering and sorting are timed as one, since the goal is set for them
        // together.
        missingBuilds.push_back(bench::timedMs([&] {
            const QList<MissingCostItem> report = buildMissingCostReport({}, keyed, soldByVariant, offersByVariant);
            MissingCostFilter filter;
            filter.sort = MissingCostSort::titleAsc;
            missing = filterMissingCost(report, filter);
        }));
    }
    std::printf("reports over %lld products, %d supplier offers\n", static_cast<long long>(catalogue.size()), kSupplierRows);
    const double keying = bench::percentile(keyings, 0.5);
    const double floor = bench::percentile(passes, 0.5);
    // The tiny lower bound keeps the division defined if the pass is too quick to register.
    std::printf("  catalogue keys, made once per catalogue: %.2f ms (%.2f× the floor, no goal)\n", keying,
        keying / std::max(floor, 1e-6));
    const double numbering = bench::percentile(numberings, 0.5);
    std::printf("  units sold and offers by the keys' numbering, made once per change: %.2f ms (%.2f× the floor, no "
                "goal)\n",
        numbering, numbering / std::max(floor, 1e-6));
    std::printf("  overstock: %lld lines\n", static_cast<long long>(overstock.size()));
    bench::reportRatio("  overstock lines built and sorted", builds, passes, 3);
    std::printf("  missing cost: %lld items shown\n", static_cast<long long>(missing.size()));
    bench::reportRatio("  missing-cost report with filter and sort", missingBuilds, passes, 3);
}

// A report provider that builds the report on the thread pool, as the screens' own do.
template <typename T>
state::ProviderOverride builtReport(const state::NotifierProvider<BackgroundReportNotifier<T>>& provider, std::function<T()> work)
{
    // Unlike heldReport, this hands over the work and not its result, so the build starts only
    // when a provider asks for it. The function is copied into the plan and must own whatever it
    // reads.
    return state::overrideProvider(provider, [work](state::Ref& owner) {
        return std::make_unique<BackgroundReportNotifier<T>>(QStringLiteral("bench report"),
            [work](state::Ref&) { return BackgroundReportPlan<T>::built(work); }, owner.read(valueReleaserProvider));
    });
}

int scrollFigures(const QList<OverstockItem>& overstock, const QList<MissingCostItem>& missing)
{
    // Declared first so that it is destroyed last: the folder is removed only after the container,
    // the document store and the boxes that use it are gone.
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    // The box is opened before the container exists, so no provider can reach the box store while
    // it is still closed.
    test::await(boxes.open(OperationJournal::kBox));
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(
            documentStoreProvider, std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"))),
        heldReport(overstockReportProvider, overstock),
        heldReport(missingCostReportProvider, missing),
        heldReport(missingCostFilteredProvider, missing),
    });
    QWidget window;
    window.resize(1280, 800);
    auto* over = new finance_stock::FinanceOverstockScreen(container, &window);
    over->setGeometry(0, 0, 1280, 800);
    window.show();
    // Waits up to two minutes for the full row count, not just the first rows, so that the scroll
    // to the end covers the whole list.
    if (!test::processUntil([&] { return over->cardModel()->rowCount() == overstock.size(); }, 120'000)) {
        std::printf("the overstock screen did not show its lines\n");
        return 1;
    }
    const bench::ScreenScroll overScroll = bench::scrollToEnd(over->cardList());
    // Removed before the next screen is made, so that only one screen is alive in the window while
    // its scrolling is measured.
    delete over;
    auto* costs = new finance_stock::FinanceMissingCostScreen(container, &window);
    costs->setGeometry(0, 0, 1280, 800);
    // Needs its own show, since the window is already visible by now; the first screen was shown
    // along with the window.
    costs->show();
    if (!test::processUntil([&] { return costs->rowModel()->rowCount() == missing.size(); }, 120'000)) {
        std::printf("the missing-cost screen did not show its rows\n");
        return 1;
    }
    const bench::ScreenScroll costScroll = bench::scrollToEnd(costs->rowList());
    delete costs;
    std::printf("scrolling to the end: overstock %d screens, longest gap %.1f ms; missing cost %d screens, longest gap "
                "%.1f ms (goal at most 50 ms: %s)\n",
        overScroll.screens, overScroll.longestGapMs, costScroll.screens, costScroll.longestGapMs,
        met(std::max(overScroll.longestGapMs, costScroll.longestGapMs) <= 50));
    return 0;
}

// The longest event-loop gaps while each screen opens and its report is built on the
// thread pool, as the screens' own providers build it, until its rows are shown.
int openingFigures(const Catalogue& catalogue, const SoldUnits& sold, const RestockOffers& offers)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(OperationJournal::kBox));
    // The data is captured by value because the work runs on a pool thread. Keys and numbering are
    // made inside it, so each build covers the whole path from the catalogue to the lines.
    const std::function<QList<OverstockItem>()> overstock = [catalogue, sold, offers] {
        const ReportCatalogue keyed = reportCatalogueOf(catalogue, BarIdentity::builtIn());
        return buildOverstockItems(keyed, variantSalesOf(keyed, sold), variantOffersOf(keyed, offers), 180, 6);
    };
    const std::function<QList<MissingCostItem>()> report = [catalogue, sold, offers] {
        const ReportCatalogue keyed = reportCatalogueOf(catalogue, BarIdentity::builtIn());
        return buildMissingCostReport({}, keyed, variantSalesOf(keyed, sold), variantOffersOf(keyed, offers));
    };
    // Builds the report itself and doesn't wait for the provider above, so a screen that uses both
    // providers has the report built twice.
    const std::function<QList<MissingCostItem>()> shown = [report] {
        MissingCostFilter filter;
        filter.sort = MissingCostSort::titleAsc;
        return filterMissingCost(report(), filter);
    };
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(
            documentStoreProvider, std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"))),
        builtReport(overstockReportProvider, overstock),
        builtReport(missingCostReportProvider, report),
        builtReport(missingCostFilteredProvider, shown),
    });
    QWidget window;
    window.resize(1280, 800);
    // The empty window is shown before the watch starts, so that its own first showing doesn't
    // count against a screen.
    window.show();
    test::EventLoopGaps opening;
    // Started before the screen is constructed, since its construction runs on the event loop's
    // thread and can hold it up too.
    opening.start();
    auto* over = new finance_stock::FinanceOverstockScreen(container, &window);
    over->setGeometry(0, 0, 1280, 800);
    over->show();
    // The first rows are enough here, as opening ends once something is shown. An empty report
    // would run into the two-minute limit and count as a failure.
    if (!test::processUntil([&] { return over->cardModel()->rowCount() > 0; }, 120'000)) {
        std::printf("the overstock screen did not show its lines\n");
        return 1;
    }
    // Stopped before the screen is deleted, so that tearing it down isn't measured, and read
    // before the same object is started again for the next screen.
    opening.stop();
    const double overOpening = opening.longestMs();
    delete over;
    opening.start();
    auto* costs = new finance_stock::FinanceMissingCostScreen(container, &window);
    costs->setGeometry(0, 0, 1280, 800);
    costs->show();
    if (!test::processUntil([&] { return costs->rowModel()->rowCount() > 0; }, 120'000)) {
        std::printf("the missing-cost screen did not show its rows\n");
        return 1;
    }
    opening.stop();
    const double costOpening = opening.longestMs();
    delete costs;
    std::printf("opening while the reports build: overstock longest gap %.1f ms; missing cost %.1f ms (goal at most 50 "
                "ms: %s)\n",
        overOpening, costOpening, met(std::max(overOpening, costOpening) <= 50));
    return 0;
}

int costFigures()
{
    fakes::FakeShopifyStore fake;
    // At scale 0 the store's clock doesn't follow real time and moves only when the sleep below
    // advances it. With a budget this large, the figures show the cost of the requests and not
    // waits for points.
    fake.setClockScale(0);
    fake.setBudget(1e9, 1e9);
    QList<MissingCostItem> items;
    for (int p = 0; p < kCosts; ++p) {
        // The products are made on the fake store first, so the variant and inventory item ids
        // held by the screen are ones the store knows and can write to.
        const QString variant = fake.product(fake.addProduct(QStringLiteral("Bottle %1").arg(p), {"24.99"})).variantIds[0];
        ShopifyProduct product;
        product.title = QStringLiteral("Bottle %1").arg(p);
        ProductVariant held;
        held.id = variant;
        held.inventoryItemId = fake.variant(variant).itemId;
        product.variants.append(held);
        MissingCostItem item;
        item.product = makeProductRecord(std::move(product));
        // Costs run from 10 to 16. Each item has one, which the bare requests below rely on when
        // they read it without a check.
        item.supplierCost = 10 + p % 7;
        items.append(item);
    }
    ShopifyTransport transport;
    transport.baseUrl = fake.baseUrl();
    // Advances the store's clock and returns at once, so a wait takes no real time. It refers to
    // the fake by reference, which holds because the fake is declared before the client and
    // outlives it.
    transport.sleep = [&fake](std::chrono::milliseconds d) -> QCoro::Task<> {
        fake.advanceClock(double(d.count()));
        co_return;
    };
    auto client = std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(QStringLiteral("products_cache")));
    test::await(boxes.open(OperationJournal::kBox));
    // The container is given the same client that the bare requests use, so both sides of the
    // comparison go through the same transport to the same store.
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(
            documentStoreProvider, std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"))),
        state::overrideWithValue(shopifyClientProvider, client),
        heldReport(missingCostReportProvider, items),
        heldReport(missingCostFilteredProvider, items),
    });
    // Never shown: the write is called directly, so painting plays no part in the time.
    finance_stock::FinanceMissingCostScreen screen(container);
    ShopifyCatalogueApi api(client);
    std::vector<double> bare;
    std::vector<double> applied;
    qsizetype requests = 0;
    // Each round writes the same costs to the same items, first bare and then through the screen,
    // so both sides meet the same state of the machine.
    for (int round = 0; round < 3; ++round) {
        bare.push_back(bench::timedMs([&] {
            for (const MissingCostItem& item : items)
                test::await(api.updateInventoryItemCost(item.inventoryItemId(), *item.supplierCost));
        }));
        // Clears the 500 bare requests from the log, so the count below holds only what the screen
        // sent. The last round's count is the one printed.
        fake.clearLog();
        applied.push_back(bench::timedMs([&] { test::await(screen.writeSuggestions(items), 600'000); }));
        requests = fake.operations().size();
    }
    std::printf("%d supplier costs applied: %lld requests, the message \"%s\"\n", kCosts, static_cast<long long>(requests),
        qPrintable(screen.lastMessage()));
    // If the bare requests take 100 ms, the screen may take 120 ms to meet the goal.
    bench::reportRatio("  beside bare cost requests", applied, bare, 1.2);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SoldUnits sold;
    // Must come before the offers and the reports: this call fills the units sold and yields the
    // variants that the offers are spread over.
    const Catalogue catalogue = withMissingCosts(bench::syntheticCatalogue(kProducts), sold);
    const RestockOffers offers = syntheticOffers(catalogue);
    QList<OverstockItem> overstock;
    QList<MissingCostItem> missing;
    reportFigures(catalogue, sold, offers, overstock, missing);
    if (const int failed = scrollFigures(overstock, missing))
        return failed;
    if (const int failed = openingFigures(catalogue, sold, offers))
        return failed;
    return costFigures();
}
