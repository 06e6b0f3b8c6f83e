// Committing a 300-line invoice import on a fake online store that answers every
// request after 50 ms: the requests it takes and the time from the press to the commit
// finished, beside one request's time in the same run (medians of 5; goals: requests at
// most lines + 6, time at most 1.2 × requests × one request). Then the price review's
// table made afresh for the 300 lines beside one pass over them that works out and writes
// the figures the table shows (medians of 21; goal: at most 3 times). Then a PDF invoice
// of 50 lines that are new products (drafts made, published, stocked and labelled) and
// the rollback of the 300-line commit, each with its requests and its time beside
// requests × one request (medians of 3; goal for the rollback: requests at most the
// products whose price it restores + 6). Last, the longest time the UI thread's loop
// went unturned while a 2,000-line commit ran (goal: at most 50 ms). The journal and the
// shared records are on the embedded store.
#include "platform/ids.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/invoice_import/price_review_table.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/core/shop_devices.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/money_text.h"

#include "bench_figures.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kCommitLines = 300;
// The commit whose longest UI-thread gap is watched.
constexpr int kLargeCommitLines = 2'000;
constexpr int kCommitAnswerMs = 50;
constexpr int kCommitRuns = 5;
constexpr int kReviewRuns = 21;
constexpr int kDraftLines = 50;
constexpr int kLateRuns = 3;
// The floor's single cost request is answered as late as the commit's.
const char* const kCommitBenchCalls[] = {"UpdateItemCost", "UpdateItemCosts", "BulkUpdateProductPrices", "GetInventoryLevels",
    "MoveInventory", "ProductsTitled", "ProductCreate", "VariantUpdate", "InventoryItemUpdate", "InventoryActivate",
    "ActivateInventory", "Publish", "publications", "GetVariantPrices", "DeleteProduct", "MetafieldsSet"};

struct CommitBenchShop {
    test::ShopDevices devices{[] {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        return options;
    }()};
    QString location = devices.shop().addLocation(QStringLiteral("Shop"));
    QList<SupplierProduct> rows;
    QList<InvoiceLine> lines;
    QString firstItem;
    int lineCount = kCommitLines;

    explicit CommitBenchShop(int count = kCommitLines) : lineCount(count)
    {
        fakes::FakeShopifyStore& shop = devices.shop();
        shop.setBudget(1e9, 1e9);
        for (int i = 0; i < lineCount; ++i) {
            const QString variant = shop.product(shop.addProduct(QStringLiteral("Bench Spirit %1 70cl").arg(i))).variantIds[0];
            shop.stock(shop.variant(variant).itemId, location, 0);
            if (i == 0)
                firstItem = shop.variant(variant).itemId;
            SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"),
                .priceListId = QStringLiteral("pl1"), .supplierName = QStringLiteral("Bench Spirit %1").arg(i),
                .supplierCode = QStringLiteral("B%1").arg(i), .price = 60, .packSize = 6});
            row.shopifyVariantId = variant;
            rows.append(row);
            // Every line costs more, and every third one is sold at a new price.
            InvoiceLine line{.productName = row.supplierName, .casePrice = 66.0 + i % 7, .caseQty = 2, .catalogueMatch = row,
                .referenceCaseCost = 60, .currentSellPrice = 20};
            line.updateCostPrice = true;
            line.receiveStock = true;
            if (i % 3 == 0) {
                line.updateSellPrice = true;
                line.overrideSellPrice = 22.5;
            }
            lines.append(line);
        }
        state::ProviderContainer& device = devices.device(0);
        test::await(device.notifier(productsProvider).downloadAll(), 120'000);
        test::await(device.notifier(supplierCatalogueProvider).addProducts(rows), 120'000);
        if (!test::processUntil(
                [&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == lineCount; }, 120'000)) {
            std::fprintf(stderr, "the catalogue did not load\n");
            std::exit(1);
        }
    }

    void answerLate()
    {
        for (const char* operation : kCommitBenchCalls)
            devices.shop().answerLate(QString::fromLatin1(operation), kCommitAnswerMs, 100'000);
    }

    // The plan of a commit of every line.
    InvoiceCommitPlan planAll()
    {
        state::ProviderContainer& device = devices.device(0);
        InvoiceCommitAsk ask;
        ask.operationId = platform::uuidV4();
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Bench Traders");
        ask.lines = lines;
        for (int i = 0; i < lineCount; ++i)
            ask.allocations.append({{location, 12}});
        ask.now = devices.now();
        return planInvoiceCommit(ask, device.read(supplierCatalogueProvider),
            device.read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
    }

    // One whole commit of every line: the requests and milliseconds.
    std::pair<qsizetype, double> commitOne()
    {
        state::ProviderContainer& device = devices.device(0);
        const InvoiceCommitPlan plan = planAll();
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            InvoiceImportCommit commit(device);
            bench::keep(test::await(commit.run(plan, {}), 600'000).linesReceived);
        });
        return {devices.shop().operations().size(), ms};
    }

    // One whole commit of every line: the longest the UI thread's loop went unturned.
    double longestGapOfCommit()
    {
        state::ProviderContainer& device = devices.device(0);
        const InvoiceCommitPlan plan = planAll();
        test::EventLoopGaps gaps;
        gaps.start();
        InvoiceImportCommit commit(device);
        bench::keep(test::await(commit.run(plan, {}), 600'000).linesReceived);
        gaps.stop();
        return gaps.longestMs();
    }

    // A PDF invoice of new products only: the requests and milliseconds, and the record.
    std::pair<qsizetype, double> commitDrafts(int run)
    {
        state::ProviderContainer& device = devices.device(0);
        InvoiceCommitAsk ask;
        ask.operationId = platform::uuidV4();
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Bench Traders");
        for (int i = 0; i < kDraftLines; ++i) {
            InvoiceLine line{.productName = QStringLiteral("Bench New %1 %2").arg(run).arg(i),
                .supplierCode = QStringLiteral("N%1-%2").arg(run).arg(i), .casePrice = 72, .caseQty = 1, .packSize = 6,
                .unitSize = QStringLiteral("70cl")};
            line.receiveStock = true;
            ask.lines.append(line);
            ask.allocations.append({{location, 6}});
        }
        ask.isPdf = true;
        ask.now = devices.now();
        const InvoiceCommitPlan plan = planInvoiceCommit(ask, device.read(supplierCatalogueProvider),
            device.read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            InvoiceImportCommit commit(device);
            bench::keep(test::await(commit.run(plan, {}), 600'000).done.draftsCreated);
        });
        return {devices.shop().operations().size(), ms};
    }

    // The 300-line commit, then its rollback timed: the requests and milliseconds.
    std::pair<qsizetype, double> rollbackOne()
    {
        state::ProviderContainer& device = devices.device(0);
        InvoiceImportCommit commit(device);
        const InvoiceCommitPlan record = test::await(commit.run(planAll(), {}), 600'000);
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            InvoiceImportRollback rollback(device);
            bench::keep(test::await(rollback.run(record, {}), 600'000).kept.size());
        });
        return {devices.shop().operations().size(), ms};
    }

    // The floor: one unit cost set, answered after the same time.
    double oneRequest()
    {
        const std::shared_ptr<ShopifyCatalogueApi> catalogue = devices.device(0).read(shopifyCatalogueApiProvider);
        return bench::timedMs([&] { test::await(catalogue->updateInventoryItemCost(firstItem, 11.0), 60'000); });
    }
};

// What a table of the review needs at the least: each line tested and its cells' figures
// worked out and written.
qsizetype reviewPass(const QList<InvoiceLine>& lines)
{
    qsizetype chars = 0;
    for (const InvoiceLine& line : lines) {
        if (!isPriceReviewLine(line))
            continue;
        for (const std::optional<double> value : {reviewOldCost(line), std::optional(reviewNewCost(line)),
                 line.currentSellPrice, reviewProposedSell(line, pricing::RoundMode::none), line.effectiveRrp}) {
            if (value)
                chars += money::fixed(*value, 2).size();
        }
        chars += reviewDeltaText(line).size();
    }
    return chars;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CommitBenchShop shop;
    shop.commitOne(); // warms the connection and the embedded store
    shop.answerLate();
    std::vector<double> commit, floor;
    qsizetype requests = 0;
    for (int run = 0; run < kCommitRuns; ++run) {
        const auto [count, ms] = shop.commitOne();
        requests = count;
        commit.push_back(ms);
        floor.push_back(shop.oneRequest());
    }
    shop.devices.shop().clearFaults();
    std::printf("Committing a %d-line invoice, each answer after %d ms: %lld requests to the online store (goal: at most %d)\n",
        kCommitLines, kCommitAnswerMs, static_cast<long long>(requests), kCommitLines + 6);
    std::vector<double> perRequestFloor;
    for (const double one : floor)
        perRequestFloor.push_back(one * double(requests));
    bench::reportRatio("commit (press -> done) over requests x one request", commit, perRequestFloor, 1.2);

    InvoiceImportSession session(shop.devices.device(0), QStringLiteral("s1"));
    session.update([&](InvoiceImportState& s) { s.lines = shop.lines; });
    std::vector<double> table, pass;
    for (int run = 0; run < kReviewRuns; ++run) {
        table.push_back(bench::timedMs([&] {
            purchasing::PriceReviewModel model(session);
            bench::keep(model.rowCount());
        }));
        pass.push_back(bench::timedMs([&] { bench::keep(reviewPass(shop.lines)); }));
    }
    bench::reportRatio("price review table for 300 lines", table, pass, 3.0);

    test::processUntil([&] { return !shop.devices.device(0).read(locationsProvider).valueOr({}).isEmpty(); }, 60'000);
    shop.answerLate();
    std::vector<double> drafts, draftFloor, rollback, rollbackFloor;
    qsizetype draftRequests = 0;
    qsizetype rollbackRequests = 0;
    for (int run = 0; run < kLateRuns; ++run) {
        const auto [made, madeMs] = shop.commitDrafts(run);
        draftRequests = made;
        drafts.push_back(madeMs);
        const auto [undone, undoneMs] = shop.rollbackOne();
        rollbackRequests = undone;
        rollback.push_back(undoneMs);
        const double one = shop.oneRequest();
        draftFloor.push_back(one * double(draftRequests));
        rollbackFloor.push_back(one * double(rollbackRequests));
    }
    shop.devices.shop().clearFaults();
    const int restored = (kCommitLines + 2) / 3;
    std::printf("Committing %d new draft products, each answer after %d ms: %lld requests (%.1f a product)\n", kDraftLines,
        kCommitAnswerMs, static_cast<long long>(draftRequests), double(draftRequests) / kDraftLines);
    bench::reportRatio("new drafts (press -> done) over requests x one request", drafts, draftFloor, 1.2);
    std::printf("Rolling back the %d-line commit (%d prices restored): %lld requests (goal: at most %d)\n", kCommitLines,
        restored, static_cast<long long>(rollbackRequests), restored + 6);
    bench::reportRatio("rollback (press -> done) over requests x one request", rollback, rollbackFloor, 1.2);

    CommitBenchShop large(kLargeCommitLines);
    large.commitOne(); // warms the connection and the embedded store
    const double gap = large.longestGapOfCommit();
    std::printf("Committing a %d-line invoice: longest UI-thread gap %.1f ms (goal: at most 50 ms: %s)\n", kLargeCommitLines,
        gap, gap <= 50 ? "met" : "missed");
    return 0;
}
