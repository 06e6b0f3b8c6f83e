// Product matching over the shop catalogue of about 40,000 variants (20,000 spirit
// titles, bench/synthetic_spirit_names) with the built-in vocabulary, each figure
// beside a floor measured in the same round:
// (a) parsing every title for matching (preParseShopifyProducts: each product's title
// taken apart, its variants' sizes, the index of their names) beside one pass of one
// compiled pattern (the bottle size) over the same titles (goal: at most 25×);
// (b) the suggestions for 5,000 catalogue rows of one supplier, worked out as the
// background worker does (computeSuggestionsInWorker over jobs of 300 rows on one
// thread, the shop side parsed once), beside parsing both sides (the titles and the
// 5,000 rows) (goal: at most 3×);
// (c) 300 invoice texts matched against the 5,000 rows parsed once
// (bestCatalogueMatchForInvoiceName with preParsedCatalogue) beside parsing the 300
// texts (goal: at most 3×);
// (d) the same suggestions through the suggestions notifier on a device that starts
// from its caches, and the longest time the UI thread's event loop went without
// turning from the first batch to the last (goal: at most 50 ms).
// Medians of several rounds; one run, keeping freed heap for reuse as the application
// does; the figures are reported, never judged.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/heap_reuse.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_spirit_names.h"
#include "utils/suppliers/product_matcher.h"
#include "utils/suppliers/suggestion_job.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRows = 5'000;
constexpr int kInvoiceNames = 300;
constexpr int kRounds = 5;
const QString kStoreId = QStringLiteral("bench_store");
const QString kSupplier = QStringLiteral("S0");

const char* met(bool yes) { return yes ? "met" : "missed"; }

double median(std::vector<double> samples) { return bench::percentile(std::move(samples), 0.5); }

} // namespace

int main(int argc, char** argv)
{
    // The process keeps freed heap for reuse, as the application does.
    platform::keepFreedHeapForReuse();
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Catalogue shop = bench::spiritCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::supplierSpellings(shop, kSupplier, kRows);
    const QStringList invoices = bench::invoiceNames(rows, kInvoiceNames);
    const MappingConfig vocabulary;
    qsizetype variantCount = 0;
    QStringList titles;
    for (const ProductRecord& product : shop) {
        variantCount += product->variants.size();
        titles.append(product->title);
    }
    std::printf("product matching: %lld shop variants of %d spirit titles, %d supplier rows, %d invoice texts\n",
        static_cast<long long>(variantCount), kProducts, kRows, kInvoiceNames);

    qsizetype seen = 0;
    const QRegularExpression sizePattern(
        QStringLiteral("\\b(\\d+(?:\\.\\d+)?)\\s*(cl|ml|l(?:itres?|iters?|tr)?)\\b"), QRegularExpression::CaseInsensitiveOption);
    sizePattern.optimize();
    std::vector<double> parses, patternPasses, suggestionRuns, bothSides, invoiceRuns, invoiceParses;
    qsizetype suggested = 0;
    qsizetype invoiceFound = 0;
    for (int round = 0; round < kRounds; ++round) {
        // (a) Every title, beside one pattern over them.
        patternPasses.push_back(bench::timedMs([&] {
            for (const QString& title : std::as_const(titles)) {
                for (auto it = sizePattern.globalMatch(title); it.hasNext();)
                    seen += it.next().capturedLength();
            }
        }));
        std::shared_ptr<const ParsedShopifyVariants> parsed;
        parses.push_back(bench::timedMs(
            [&] { parsed = std::make_shared<const ParsedShopifyVariants>(preParseShopifyProducts(shop, vocabulary)); }));

        // (b) The supplier's suggestions, beside parsing both sides.
        const double rowsParsed = bench::timedMs([&] {
            ProductNameParser parser(vocabulary);
            for (const SupplierProduct& row : rows)
                seen += parser.fromSupplierProduct(row).normalisedName.size();
        });
        bothSides.push_back(parses.back() + rowsParsed);
        suggested = 0;
        suggestionRuns.push_back(bench::timedMs([&] {
            for (qsizetype start = 0; start < rows.size(); start += SupplierSuggestionsNotifier::kBatchSize) {
                const MatchJob job{rows.mid(start, SupplierSuggestionsNotifier::kBatchSize), parsed, vocabulary, {},
                    QStringLiteral("v3|"), {}};
                suggested += computeSuggestionsInWorker(job).size();
            }
        }));

        // (c) Invoice texts against the rows parsed once, beside parsing the texts.
        PreParsedCatalogue catalogue = preParseCatalogue(rows, vocabulary);
        invoiceFound = 0;
        invoiceRuns.push_back(bench::timedMs([&] {
            for (const QString& name : invoices)
                invoiceFound += bestCatalogueMatchForInvoiceName(name, {}, vocabulary, {.preParsedCatalogue = &catalogue}) ? 1 : 0;
        }));
        invoiceParses.push_back(bench::timedMs([&] {
            ProductNameParser parser(vocabulary);
            for (const QString& name : invoices) {
                SupplierProduct line;
                line.supplierName = name;
                seen += parser.fromSupplierProduct(line).normalisedName.size();
            }
        }));
    }
    const double parse = median(parses);
    const double pass = median(patternPasses);
    std::printf("(a) parsing every title %.1f ms beside one pattern's pass over them %.1f ms: %.1f× (goal ≤ 25×: %s)\n",
        parse, pass, parse / pass, met(parse <= 25 * pass));
    const double suggest = median(suggestionRuns);
    const double both = median(bothSides);
    std::printf("(b) suggestions for %d rows (%lld found) %.1f ms beside parsing both sides %.1f ms: %.2f× (goal ≤ 3×: %s)\n",
        kRows, static_cast<long long>(suggested), suggest, both, suggest / both, met(suggest <= 3 * both));
    const double invoice = median(invoiceRuns);
    const double invoiceParse = median(invoiceParses);
    std::printf("(c) %d invoice texts on %d pre-parsed rows (%lld named) %.2f ms beside parsing them %.2f ms: %.2f× "
                "(goal ≤ 3×: %s)\n",
        kInvoiceNames, kRows, static_cast<long long>(invoiceFound), invoice, invoiceParse, invoice / invoiceParse,
        met(invoice <= 3 * invoiceParse));

    // (d) The notifier on a device whose catalogue cache holds the rows.
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"supplier_catalogue", "suggestion_cache", "products_cache"})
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
    const state::Subscription parsed = container.listen(parsedShopifyVariantsProvider, [](const auto&, const auto&) {});
    if (!test::processUntil(
            [&] {
                return container.read(supplierCatalogueProvider).size() == kRows
                    && container.read(parsedShopifyVariantsProvider).valueOr(nullptr) != nullptr;
            },
            120'000)) {
        const auto variants = container.read(parsedShopifyVariantsProvider);
        std::printf("the catalogue (%lld rows) or the shop variants (%s) did not load\n",
            static_cast<long long>(container.read(supplierCatalogueProvider).size()),
            variants.hasError() ? qPrintable(variants.error()) : variants.isLoading() ? "loading" : "none");
        return 1;
    }
    test::EventLoopGaps gaps;
    bool started = false;
    const state::Subscription matching
        = container.listen(suggestionsMatchingProvider(kSupplier), [&](const auto&, bool now) {
              if (now && !started)
                  gaps.start();
              started = started || now;
          });
    QElapsedTimer total;
    total.start();
    const state::Subscription suggestions
        = container.listen(supplierSuggestionsProvider(kSupplier), [](const auto&, const auto&) {});
    const bool finished = test::processUntil(
        [&] { return started && !container.read(suggestionsMatchingProvider(kSupplier)); }, 600'000);
    const double totalMs = bench::msSince(total);
    gaps.stop();
    std::printf("(d) the notifier's suggestions for %d rows (%lld found%s) in %.0f ms: longest UI-thread gap %.1f ms "
                "(goal ≤ 50 ms: %s)\n",
        kRows, static_cast<long long>(container.read(supplierSuggestionsProvider(kSupplier)).size()),
        started && finished ? "" : ", did not run to its end", totalMs, gaps.longestMs(),
        met(started && finished && gaps.longestMs() <= 50));
    std::printf("[%lld]\n", static_cast<long long>(seen % 10));
    return 0;
}
