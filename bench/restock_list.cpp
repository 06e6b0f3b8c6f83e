// The supplier restock list's pure work over the shared generated catalogue (20,000
// products, about 40,000 variants) and 50,000 catalogue rows from 20 suppliers: every
// variant offered by one supplier, a quarter by a second, and the rest unmapped. Find
// Stock items with their sort by name, the offers map and the price-list freshness map,
// each beside one hash-map pass over the rows (goal: at most 4×); and generation's work
// in memory for 5,000 suggestions against a list of 5,000 lines (half of them the same
// variants): the lines made, merged and put in the list's order, beside one plain pass
// that finds each suggestion's line by its stable id (goal: at most 3×).
// Medians of 9 rounds, each measured in turn with its floor so that a busy machine
// slows both alike. Figures are reported, never enforced.
#include "bench_figures.h"
#include "find_stock_rows.h"
#include "synthetic_catalogue.h"
#include "utils/stock/restock_lines.h"
#include "utils/stock/restock_merge.h"
#include "utils/suppliers/find_stock.h"
#include "utils/suppliers/price_list_freshness.h"
#include "utils/suppliers/restock_offers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRows = 50'000;
constexpr int kSuppliers = 20;
constexpr int kLines = 5'000;
constexpr int kRounds = 9;

// Suggestions for 5,000 variants from the given product on.
QList<RestockSuggestion> suggestionsFrom(const Catalogue& catalogue, int from, RestockReason reason)
{
    QList<RestockSuggestion> suggestions;
    suggestions.reserve(kLines);
    for (int i = from; suggestions.size() < kLines; ++i) {
        const ProductRecord& product = catalogue[i % catalogue.size()];
        suggestions.append(RestockSuggestion{product, &product->variants.front(), reason, 1 + i % 3, i % 4, 6});
    }
    return suggestions;
}

void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
    std::printf("%-34s %8.2f ms, floor %7.2f ms (%.2f×, goal ≤ %.0f×)\n", what, bench::percentile(work, 0.5),
        bench::percentile(floor, 0.5), ratio, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::findStockRowsOver(catalogue, kRows, kSuppliers);
    QHash<QString, QString> names;
    QList<Supplier> suppliers;
    for (int s = 0; s < kSuppliers; ++s) {
        Supplier supplier;
        supplier.id = QStringLiteral("s%1").arg(s);
        supplier.name = QStringLiteral("Supplier %1").arg(s);
        names.insert(supplier.id, supplier.name);
        suppliers.append(supplier);
    }
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("restock list: %lld catalogue rows over %lld variants, %d suppliers\n",
        static_cast<long long>(rows.size()), static_cast<long long>(variants), kSuppliers);

    const RestockOffers offersMap = offersFromCatalogue(rows, catalogue, names);
    const RestockAuthor author{QStringLiteral("Sam"), QStringLiteral("device-1"), QDateTime(QDate(2026, 12, 17), QTime(9, 0))};
    const QList<RestockItem> existing = sortedRestockList(generatedRestockLines(
        suggestionsFrom(catalogue, 0, RestockReason::soldRecently), offersMap, {}, suppliers, author));
    const QList<RestockSuggestion> suggestions = suggestionsFrom(catalogue, kLines / 2, RestockReason::soldOut);
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
    std::vector<double> items, offers, freshness, rowPass, merges, plainMerge;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        rowPass.push_back(bench::timedMs([&] {
            QHash<QString, qint64> byVariant;
            for (const SupplierProduct& row : rows)
                byVariant[row.shopifyVariantId.value_or(row.supplierId)] += row.packSize.value_or(1);
            sink += byVariant.size();
        }));
        items.push_back(bench::timedMs([&] {
            sink += sortFindStockItems(buildFindStockItems(rows, catalogue, names), FindStockSort::nameAsc).size();
        }));
        offers.push_back(bench::timedMs([&] { sink += offersFromCatalogue(rows, catalogue, names).size(); }));
        freshness.push_back(bench::timedMs([&] { sink += priceListStandings(rows, now, suppliers).size(); }));
        merges.push_back(bench::timedMs([&] {
            QList<RestockItem> generated
                = generatedRestockLines(suggestions, offersMap, existing, suppliers, author);
            const RestockMergeResult merge = mergeRestockItems(existing, std::move(generated));
            sink += withMergedLines(existing, merge.upserts).size() + merge.stale.size();
        }));
        plainMerge.push_back(bench::timedMs([&] {
            QHash<QString, const RestockItem*> byId;
            for (const RestockItem& line : existing)
                byId.insert(line.id, &line);
            for (const RestockSuggestion& suggestion : suggestions) {
                const QList<SupplierOffer> offered = offersMap.value(suggestion.variant->id);
                const std::optional<QString> supplier
                    = offered.isEmpty() ? std::nullopt : std::optional<QString>(offered.front().supplierId);
                const RestockItem* held = byId.value(RestockItem::stableId(suggestion.variant->id, supplier));
                sink += held ? held->qty : suggestion.stock;
            }
        }));
    }
    report("Find Stock items, sorted by name", items, rowPass, 4);
    report("offers map", offers, rowPass, 4);
    report("price-list freshness map", freshness, rowPass, 4);
    report("5,000 generated into 5,000 lines", merges, plainMerge, 3);
    std::printf("[%lld]\n", static_cast<long long>(sink % 10));
    return 0;
}
