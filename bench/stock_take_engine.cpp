// The stock-take engine over a session of 35,000 items, on the embedded store and the
// fake online store: (a) the summary beside a plain pass over the same items in the same
// run (goal: at most 2.5 times the plain pass); (b) a count, from the call to the state
// published, p50 and p99, beside a deep copy of the items (what sharing them saves);
// (c) one change another device writes, as the longest time the UI thread's event loop
// went without turning while it arrived, beside the same wait with nothing arriving;
// (d) making the session, and applying a correction to every item, wall time, with the
// online store's requests and the UI thread's longest gap, and how applying grows from a
// session a quarter the size (goal: at most 4.5 times for 4 times the items).
#include "providers/online_store/products_provider.h"
#include "providers/stock/stock_take_active_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/stock/stock_take_summary_rules.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "stock_take_shop.h"
#include "bench_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

using bench::msSince;
using bench::percentile;

constexpr int kItems = 35'000;

// The same sums as the summary, as doubles, without rounding.
double plainPass(const StockTakeItems& items)
{
    double sum = 0;
    for (const StockTakeItemRecord& item : items.records()) {
        if (item->status == StockTakeItemStatus::pending)
            continue;
        const double price = item->retailPrice.value_or(0);
        const double counted = double(item->countedQty.value_or(0));
        sum += counted * price + double(item->expectedQty) * price + double(item->onHandQty - item->expectedQty) * price;
        if (item->unitCost)
            sum += counted * *item->unitCost + double(item->expectedQty) * *item->unitCost;
    }
    return sum;
}

// (a) The summary of every item counted, beside a plain pass: the median of each.
void benchSummary()
{
    QList<StockTakeItem> list;
    for (int i = 0; i < kItems; ++i) {
        StockTakeItem item;
        item.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(i);
        item.status = StockTakeItemStatus::counted;
        item.expectedQty = 1 + i % 12;
        item.onHandQty = item.expectedQty + i % 2;
        item.countedQty = (i * 7) % 13;
        item.retailPrice = 24.99 + 0.01 * (i % 50);
        if (i % 5 != 0)
            item.unitCost = 11.37;
        list.append(item);
    }
    const StockTakeItems items(list);
    std::vector<double> summaries;
    std::vector<double> plains;
    double checksum = 0;
    for (int r = 0; r < 200; ++r) {
        QElapsedTimer timer;
        timer.start();
        checksum += computeStockTakeSummary(items)->actualRetail;
        summaries.push_back(msSince(timer));
        timer.restart();
        checksum += plainPass(items);
        plains.push_back(msSince(timer));
    }
    const double summaryMs = percentile(summaries, 0.5);
    const double plainMs = percentile(plains, 0.5);
    std::printf("stock take engine, %d items (checksum %.0f)\n", kItems, checksum);
    std::printf("  summary %.2f ms, plain pass %.2f ms: %.2fx (goal <= 2.5x)\n", summaryMs, plainMs, summaryMs / plainMs);
}

struct Applied {
    double ms = 0;
    qsizetype requests = 0;
    double longestGapMs = 0;
};

// (d) A correction for every item, each expecting the store's quantity, with the
// catalogue held, as the program holds it.
std::optional<Applied> applyAll(bench::StockTakeDevice& device, bench::StockTakeShop& seeded)
{
    device.container->read(productsProvider);
    test::processUntil([&] { return device.container->read(productsProvider).hasValue(); }, 600'000);
    QList<StockCorrection> corrections;
    const StockTakeItems items = device.held().items;
    seeded.onStore([&](fakes::FakeShopifyStore& shopify) {
        for (const StockTakeItemRecord& item : items.records()) {
            corrections.append({item->variantId, item->expectedQty + 1,
                shopify.item(item->inventoryItemId).levels.value(seeded.shop).available});
        }
        shopify.clearLog();
    });
    test::EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer applying;
    applying.start();
    test::await(device.engine().applyCorrections(corrections), 1'800'000);
    Applied applied{msSince(applying), 0, 0};
    gaps.stop();
    seeded.onStore([&](fakes::FakeShopifyStore& shopify) { applied.requests = shopify.operations().size(); });
    applied.longestGapMs = gaps.longestMs();
    if (device.held().applyError) {
        std::fprintf(stderr, "applying failed: %s\n", qPrintable(*device.held().applyError));
        return std::nullopt;
    }
    return applied;
}

// Applying over a session a quarter the size, on a shop of its own.
std::optional<Applied> applyToQuarter()
{
    QTemporaryDir dir;
    bench::StockTakeShop seeded(kItems / 4);
    bench::StockTakeDevice device(dir.filePath(QStringLiteral("store.sqlite")), QStringLiteral("device-q"), seeded);
    test::await(device.engine().createSession({}, seeded.shop, QStringLiteral("Shop"), StockTakeType::full, 20, false), 600'000);
    test::processUntil([&] { return device.engine().held() != nullptr; }, 600'000);
    return applyAll(device, seeded);
}

} // namespace

// Arguments: none for everything, "summary" for (a) alone.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchSummary();
    if (argc > 1 && qstrcmp(argv[1], "summary") == 0)
        return 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.sqlite"));

    // The online store holds every item at the shop.
    bench::StockTakeShop seeded(kItems);
    const QString shop = seeded.shop;
    bench::StockTakeDevice a(file, QStringLiteral("device-a"), seeded);
    test::EventLoopGaps gaps;

    // (d) Making the session.
    gaps.start();
    QElapsedTimer made;
    made.start();
    const QString id = test::await(a.engine().createSession({}, shop, QStringLiteral("Shop"), StockTakeType::full, 20, false), 600'000);
    const double createMs = msSince(made);
    int changes = 0;
    QObject::connect(&a.engine(), &state::NotifierBase::changed, [&changes] { ++changes; });
    test::processUntil([&] { return changes > 0; }, 600'000); // the live list's first delivery
    gaps.stop();
    const double createGapMs = gaps.longestMs();

    // (b) Counts to the state published, each on another item.
    std::vector<double> counts;
    std::vector<QCoro::Task<>> writes;
    const StockTakeItems items = a.held().items;
    for (int r = 0; r < 2000; ++r) {
        const QString variantId = items.at((r * 7919) % kItems).variantId;
        QElapsedTimer timer;
        timer.start();
        writes.push_back(a.engine().updateCount(variantId, 3));
        counts.push_back(msSince(timer));
    }
    std::vector<double> copies;
    qsizetype copied = 0;
    for (int r = 0; r < 20; ++r) {
        QElapsedTimer timer;
        timer.start();
        const QList<StockTakeItem> deep = a.held().items.values();
        copies.push_back(msSince(timer));
        copied += deep.size();
    }
    for (QCoro::Task<>& write : writes)
        test::await(std::move(write), 600'000);

    // (c) One change from another device, and the same wait with none.
    bench::StockTakeDevice b(file, QStringLiteral("device-b"), seeded);
    FirestoreStockTakeRepository shared(b.store, bench::StockTakeShop::kStoreId);
    std::vector<double> delivered;
    std::vector<double> idle;
    for (int r = 0; r < 15; ++r) {
        StockTakeItem item = a.held().items.at((r * 104'729) % kItems);
        item.status = StockTakeItemStatus::counted;
        item.countedQty = 100 + r;
        gaps.start();
        test::await(shared.writeCount(id, item));
        test::processUntil([&] { return a.held().items.find(item.variantId)->countedQty == 100 + r; }, 60'000);
        gaps.stop();
        delivered.push_back(gaps.longestMs());
        gaps.start();
        test::processFor(120);
        gaps.stop();
        idle.push_back(gaps.longestMs());
    }

    const std::optional<Applied> applied = applyAll(a, seeded);
    const std::optional<Applied> quarter = applied ? applyToQuarter() : std::nullopt;
    if (!quarter)
        return 1;

    std::printf("  (%lld items copied)\n", static_cast<long long>(copied));
    std::printf("  count to published state: p50 %.3f ms, p99 %.3f ms; a deep copy of the items %.2f ms\n",
        percentile(counts, 0.5), percentile(counts, 0.99), percentile(copies, 0.5));
    std::printf("  one delivered change: longest UI gap p50 %.2f ms, p90 %.2f ms; idle wait %.2f ms\n",
        percentile(delivered, 0.5), percentile(delivered, 0.9), percentile(idle, 0.5));
    std::printf("  createSession %.0f ms (longest UI gap %.1f ms until the live list is in)\n", createMs, createGapMs);
    std::printf("  apply %d corrections %.0f ms, %lld online-store requests, longest UI gap %.1f ms\n", kItems, applied->ms,
        static_cast<long long>(applied->requests), applied->longestGapMs);
    std::printf("  apply %d corrections %.0f ms, %lld online-store requests, longest UI gap %.1f ms: %.2fx for 4x the items"
                " (goal <= 4.5x)\n",
        kItems / 4, quarter->ms, static_cast<long long>(quarter->requests), quarter->longestGapMs, applied->ms / quarter->ms);
    return 0;
}
