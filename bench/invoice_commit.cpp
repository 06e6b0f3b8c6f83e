// Committing a 300-line invoice import on a fake online store that answers every
// request after 50 ms: the requests it takes and the time from the press to the commit
// finished, beside one request's time in the same run (medians of 5; goals: requests at
// most lines + 6, time at most 1.2 × requests × one request). Then the price review's
// table made afresh for the 300 lines beside one pass over them that works out and writes
// the figures the table shows (medians of 21; goal: at most 3 times). The journal and the
// shared records are on the embedded store.
#include "platform/ids.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/invoice_import/price_review_table.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/core/shop_devices.h"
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
constexpr int kCommitAnswerMs = 50;
constexpr int kCommitRuns = 5;
constexpr int kReviewRuns = 21;
// The floor's single cost request is answered as late as the commit's.
const char* const kCommitBenchCalls[] = {"UpdateItemCost", "UpdateItemCosts", "BulkUpdatePrices", "GetInventoryLevels", "MoveInventory"};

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

    CommitBenchShop()
    {
        fakes::FakeShopifyStore& shop = devices.shop();
        shop.setBudget(1e9, 1e9);
        for (int i = 0; i < kCommitLines; ++i) {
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
            InvoiceLine line{.productName = row.supplierName, .casePrice = 66 + i % 7, .caseQty = 2, .catalogueMatch = row,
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
                [&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == kCommitLines; }, 120'000)) {
            std::fprintf(stderr, "the catalogue did not load\n");
            std::exit(1);
        }
    }

    void answerLate()
    {
        for (const char* operation : kCommitBenchCalls)
            devices.shop().answerLate(QString::fromLatin1(operation), kCommitAnswerMs, 100'000);
    }

    // One whole commit of every line: the requests and milliseconds.
    std::pair<qsizetype, double> commitOne()
    {
        state::ProviderContainer& device = devices.device(0);
        InvoiceCommitAsk ask;
        ask.operationId = platform::uuidV4();
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Bench Traders");
        ask.lines = lines;
        for (int i = 0; i < kCommitLines; ++i)
            ask.allocations.append({{location, 12}});
        ask.now = devices.now();
        const InvoiceCommitPlan plan = planInvoiceCommit(ask, device.read(supplierCatalogueProvider),
            device.read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            InvoiceImportCommit commit(device);
            bench::keep(test::await(commit.run(plan, {}), 600'000).linesReceived);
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
                 line.currentSellPrice, reviewProposedSell(line), line.effectiveRrp}) {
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
    return 0;
}
