// Supplier catalogue figures over a generated catalogue of 50,000 rows mapped to 40,000
// shop variants, each set against a floor measured in the same run:
// (a) a start from the device cache (its rows read and decoded) beside a plain simdjson
// parse of the same rows as one JSON text (goal: at most 2.5×);
// (b) the cache write of one changed row beside a whole rewrite (goal: at most 0.02×);
// (c) merging a price list of 5,000 rows through the catalogue notifier, from the call
// until the merged rows are in its list, beside a plain pass that hashes the
// catalogue's ids and looks up the new rows (goal: at most 3×);
// (d) the longest the UI thread's event loop went without turning while the notifier
// started from the cache, changed one row and merged the price lists (goal: 50 ms).
// One run: (a) and (c) are medians of rounds, each measured in turn with its floor so
// that a busy machine slows both alike (c's rounds each merge another supplier's price
// list into the same 50,000 rows, the rows it added removed again before the next);
// the figures are reported, never judged.
#include "models/suppliers/supplier_product_json.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/online_store/shopify_client.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "bench_figures.h"
#include "synthetic_supplier_catalogue.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <simdjson.h>

#include <cstdio>
#include <vector>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

constexpr int kRows = 50'000;
constexpr int kVariants = 40'000;
constexpr int kPriceListRows = 5'000;
constexpr int kRounds = 5;
const QString kStoreId = QStringLiteral("bench_store");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QList<SupplierProduct> rows = bench::syntheticSupplierCatalogue(kRows, kVariants);
    const QByteArray text = encodeSupplierProducts(rows);
    std::printf("supplier catalogue: %d rows over %d variants, %.1f MB as one JSON text\n", kRows, kVariants,
        double(text.size()) / 1e6);

    const simdjson::padded_string padded(text.constData(), size_t(text.size()));

    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(QStringLiteral("supplier_catalogue")));
    const platform::Box box = boxes.box(QStringLiteral("supplier_catalogue"));
    double wholeMs = 0;
    double rowMs = 0;
    {
        SupplierCatalogueCache cache(box);
        await(cache.read(kStoreId));
        wholeMs = bench::timedMs([&] { await(cache.write(kStoreId, rows)); });
        // (b) One row changed, written against the list the cache holds.
        // The changed list and its row are made before the clock starts: taking the row
        // from a list already handed on would copy the whole list inside the timing.
        QList<SupplierProduct> changed = rows;
        changed[kRows / 2].price += 1;
        const SupplierProduct row = changed[kRows / 2];
        rowMs = bench::timedMs([&] { await(cache.patch(kStoreId, {{}, {row}}, changed)); });
        await(cache.write(kStoreId, rows));
    }
    // (a) The floor: one parse of the whole text with a parser of its own, as the cache
    // was once read; then a start from the cache as a device makes it.
    std::vector<double> parses, starts;
    std::size_t parsed = 0;
    std::optional<QList<SupplierProduct>> read;
    for (int r = 0; r < kRounds; ++r) {
        simdjson::dom::parser parser;
        parses.push_back(bench::timedMs([&] { parsed = parser.parse(padded).get_array().value().size(); }));
        read.reset();
        starts.push_back(bench::timedMs([&] {
            SupplierCatalogueCache cache(box);
            read = await(cache.read(kStoreId));
        }));
    }
    const double startMs = bench::percentile(starts, 0.5);
    const double parseMs = bench::percentile(parses, 0.5);
    std::printf("(a) start from the cache %.1f ms (%lld rows), plain simdjson parse %.1f ms (%zu rows): %.2f× "
                "(goal ≤ 2.5×)\n",
        startMs, static_cast<long long>(read ? read->size() : 0), parseMs, parsed, startMs / std::max(parseMs, 1e-3));
    read.reset();
    std::printf("(b) one row changed %.2f ms, whole rewrite %.1f ms: %.4f× (goal ≤ 0.02×)\n", rowMs, wholeMs,
        rowMs / std::max(wholeMs, 1e-3));

    // (c) and (d) through the notifier, on a device that starts from this cache.
    state::ProviderContainer container({
        state::overrideWithValue(preferencesProvider, std::make_shared<platform::Preferences>(home.filePath("prefs.ini"))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider,
            std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"))),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, kStoreId),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
    });
    // The price lists as their parser hands them over, made before the UI thread is watched.
    std::vector<QList<SupplierProduct>> priceLists;
    for (int r = 0; r < kRounds; ++r)
        priceLists.push_back(bench::syntheticPriceList(r, kPriceListRows));
    test::EventLoopGaps gaps;
    gaps.start();
    SupplierCatalogueNotifier& catalogue = container.notifier(supplierCatalogueProvider);
    const bool loaded = processUntil([&] { return catalogue.state().size() == kRows; }, 60'000);
    const double startGapMs = gaps.longestMs();
    QCoro::Task<> repricing = catalogue.changeRows({{rows[7].id, {.price = 99}}});
    ravelin::test::processFor(300);
    const double changeGapMs = gaps.longestMs();
    gaps.stop();

    // (c) Each round: the floor over the catalogue as the merge will find it and the
    // price list, then the merge; the rows it added are removed again afterwards.
    std::vector<double> imports, plains;
    double importGapMs = 0;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        const QList<SupplierProduct>& priceList = priceLists[std::size_t(r)];
        plains.push_back(bench::timedMs([&] {
            QSet<QString> ids;
            ids.reserve(catalogue.state().size());
            for (const SupplierProduct& row : catalogue.state())
                ids.insert(row.id);
            for (const SupplierProduct& row : priceList)
                sink += ids.contains(row.id);
        }));
        QSet<QString> held;
        for (const SupplierProduct& row : catalogue.state())
            held.insert(row.id);
        QStringList added;
        for (const SupplierProduct& row : priceList) {
            if (!held.contains(row.id))
                added.append(row.id);
        }
        std::optional<SupplierCatalogueNotifier::PriceListImport> import;
        gaps.start();
        imports.push_back(bench::timedMs([&] {
            import.emplace(await(catalogue.importForPriceList(QStringLiteral("pl-%1").arg(r), priceList), 120'000));
        }));
        await(std::move(import->written), 120'000);
        ravelin::test::processFor(200);
        gaps.stop();
        importGapMs = std::max(importGapMs, gaps.longestMs());
        await(catalogue.removeProducts(added), 120'000);
        ravelin::test::processFor(200);
    }
    const double importMs = bench::percentile(imports, 0.5);
    const double plainMs = bench::percentile(plains, 0.5);
    std::printf("(c) price list of %d rows merged in %.1f ms, plain pass %.1f ms: %.2f× (goal ≤ 3×) [%lld]\n",
        kPriceListRows, importMs, plainMs, importMs / std::max(plainMs, 1e-3), static_cast<long long>(sink));
    std::printf("(d) longest UI-thread gap %.1f ms: %.1f ms by the start%s, %.1f ms by then with one row changed, "
                "%.1f ms in a merge (goal ≤ 50 ms)\n",
        std::max(changeGapMs, importGapMs), startGapMs, loaded ? "" : " (which did not finish)", changeGapMs,
        importGapMs);
    return 0;
}
