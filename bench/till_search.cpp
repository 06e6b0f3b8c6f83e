// The till's product search per keystroke over the catalogue bench's generated
// catalogue (20,000 products, about 40,000 variants with stock at three locations):
// the search index beside the walk over the whole list, each keystroke of several
// twelve-character queries typed one character at a time, with in-stock only off and
// on. Every keystroke is timed for both in turn, so a busy machine slows both alike;
// the figures are p50 and p99 of each and the index's as ratios to the walk's. Two
// floors are timed beside them the same way: a lean scan of the titles lowered once
// (goal: the index's p99 at most 0.2 of its p99) and a plain index of every one- to
// three-unit fragment that intersects all the needle's three-unit lists in the order
// typed before checking titles (goal: the index's p99 at most twice its). The index's build, made once per catalogue on the
// thread pool, is given against one keystroke of the walk, and beside it the index
// patched after one stock change (goal: at most 1 ms), with the build as its floor, at
// 5,000 and 20,000 products.
#include "services/pos/till_search_index.h"
#include "support/core/till_search_reference.h"
#include "synthetic_catalogue.h"
#include "bench_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

using bench::percentile;

constexpr int kProducts = 20'000;
constexpr qsizetype kGram = 3;
constexpr int kRounds = 25;

// The index's build, and its patch after one product's stock changed as a stock change
// replaces its record (medians); none when a patched index misses the change.
struct BuildAndPatch {
    double buildMs = 0;
    double patchMs = 0;
};

std::optional<BuildAndPatch> buildAndPatch(const Catalogue& catalogue, const std::optional<QString>& shop,
    const std::optional<QString>& bar, std::shared_ptr<const TillSearchIndex>& index)
{
    std::vector<double> builds;
    for (int r = 0; r < 5; ++r)
        builds.push_back(bench::timedMs([&] { index = std::make_shared<const TillSearchIndex>(catalogue, shop, bar); }));
    std::vector<double> patches;
    for (int r = 0; r < 21; ++r) {
        Catalogue changed = catalogue;
        const int row = int((r * 7919) % catalogue.size());
        ShopifyProduct product = *changed[row];
        product.variants[0].inventoryLevels[0].available += 1 + r;
        changed[row] = makeProductRecord(std::move(product));
        std::optional<TillSearchIndex> patched;
        patches.push_back(bench::timedMs([&] { patched = index->patched(changed); }));
        if (!patched || patched->stockCount(row) != tillStockCount(*changed[row], shop, bar))
            return std::nullopt;
    }
    return BuildAndPatch{percentile(builds, 0.5), percentile(patches, 0.5)};
}

// The titles lowered once and each product's stock at the till: the least a scan needs.
struct LeanScan {
    QStringList titles;
    std::vector<std::optional<qint64>> stock;

    LeanScan(const Catalogue& catalogue, const std::optional<QString>& shop, const std::optional<QString>& bar)
    {
        for (const ProductRecord& product : catalogue) {
            titles.append(product->title.toLower());
            stock.push_back(tillStockCount(*product, shop, bar));
        }
    }

    bool shown(int row, bool inStockOnly) const
    {
        return !inStockOnly || !stock[size_t(row)] || *stock[size_t(row)] >= 1;
    }

    std::vector<int> search(const QString& text, bool inStockOnly) const
    {
        const QString needle = text.toLower();
        std::vector<int> rows;
        for (int row = 0; row < int(titles.size()); ++row) {
            if (titles[row].contains(needle) && shown(row, inStockOnly))
                rows.push_back(row);
        }
        return rows;
    }
};

// A plain index of every one- to three-unit fragment: a longer needle intersects all its
// three-unit lists in the order typed, then checks the titles left.
struct GramIndex {
    const LeanScan& scan;
    QHash<QString, std::vector<int>> rows;

    explicit GramIndex(const LeanScan& lean) : scan(lean)
    {
        for (int row = 0; row < int(scan.titles.size()); ++row) {
            const QString& title = scan.titles[row];
            for (qsizetype at = 0; at < title.size(); ++at) {
                for (qsizetype length = 1; length <= kGram && at + length <= title.size(); ++length) {
                    std::vector<int>& list = rows[title.mid(at, length)];
                    if (list.empty() || list.back() != row)
                        list.push_back(row);
                }
            }
        }
    }

    std::vector<int> search(const QString& text, bool inStockOnly) const
    {
        const QString needle = text.toLower();
        std::vector<int> candidates;
        for (qsizetype at = 0; at + std::min(kGram, needle.size()) <= needle.size(); ++at) {
            const auto list = rows.constFind(needle.mid(at, std::min(kGram, needle.size())));
            if (list == rows.cend())
                return {};
            if (at == 0) {
                candidates = *list;
            } else {
                std::vector<int> both;
                std::ranges::set_intersection(candidates, *list, std::back_inserter(both));
                candidates = std::move(both);
            }
            if (needle.size() <= kGram)
                break;
        }
        std::vector<int> found;
        for (const int row : candidates) {
            if (scan.shown(row, inStockOnly) && (needle.size() <= kGram || scan.titles[row].contains(needle)))
                found.push_back(row);
        }
        return found;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    const std::optional<QString> shop = bench::syntheticLocationId("Shop");
    const std::optional<QString> bar = bench::syntheticLocationId("Brindle's Bar");

    std::shared_ptr<const TillSearchIndex> index;
    std::vector<std::pair<int, BuildAndPatch>> sizes;
    for (const int size : {5'000, kProducts}) {
        const Catalogue products = size == kProducts ? catalogue : bench::syntheticCatalogue(size);
        std::shared_ptr<const TillSearchIndex> built;
        const std::optional<BuildAndPatch> made = buildAndPatch(products, shop, bar, built);
        if (!made) {
            std::fprintf(stderr, "the patched index does not hold the changed stock\n");
            return 1;
        }
        sizes.emplace_back(size, *made);
        if (size == kProducts)
            index = built;
    }

    const char* queries[] = {"kestrel gin ", "harbour rum ", "glen ross vo", "brindle's ba", "whisky no. 1",
        "no. 19999 zz", "château de l", "old ben bran", "chateau de l", "ward brandy "};
    const LeanScan lean(catalogue, shop, bar);
    const GramIndex grams(lean);
    std::vector<double> linear;
    std::vector<double> indexed;
    std::vector<double> scanned;
    std::vector<double> gramFloor;
    for (int r = 0; r < kRounds; ++r) {
        for (const char* query : queries) {
            const QString text = QString::fromUtf8(query);
            for (qsizetype typed = 1; typed <= text.size(); ++typed) {
                const QString search = text.left(typed);
                for (const bool inStock : {false, true}) {
                    std::vector<int> walked;
                    std::vector<int> found;
                    linear.push_back(bench::timedMs(
                        [&] { walked = test::linearTillSearch(catalogue, search, inStock, shop, bar); }));
                    indexed.push_back(bench::timedMs([&] { found = index->search(search, inStock); }));
                    std::vector<int> leanFound;
                    std::vector<int> gramFound;
                    scanned.push_back(bench::timedMs([&] { leanFound = lean.search(search, inStock); }));
                    gramFloor.push_back(bench::timedMs([&] { gramFound = grams.search(search, inStock); }));
                    if (found != walked || leanFound != walked || gramFound != walked) {
                        std::fprintf(stderr, "the index and the walk differ for \"%s\"\n", qPrintable(search));
                        return 1;
                    }
                }
            }
        }
    }

    const double linearP50 = percentile(linear, 0.5);
    const double linearP99 = percentile(linear, 0.99);
    const double indexP50 = percentile(indexed, 0.5);
    const double indexP99 = percentile(indexed, 0.99);
    const double scanP99 = percentile(scanned, 0.99);
    const double gramP99 = percentile(gramFloor, 0.99);
    std::printf("Till search per keystroke: %d products, %lld variants, %zu keystrokes each\n", kProducts,
        static_cast<long long>(variants), linear.size());
    std::printf("  walk over the list   p50 %.3f ms   p99 %.3f ms\n", linearP50, linearP99);
    std::printf("  search index         p50 %.3f ms   p99 %.3f ms\n", indexP50, indexP99);
    std::printf("  lean scan            p50 %.3f ms   p99 %.3f ms\n", percentile(scanned, 0.5), scanP99);
    std::printf("  plain 1-3-gram index p50 %.3f ms   p99 %.3f ms\n", percentile(gramFloor, 0.5), gramP99);
    std::printf("  index / walk         p50 %.3f      p99 %.3f\n", indexP50 / linearP50, indexP99 / linearP99);
    std::printf("  index / lean scan    p99 %.3f   (goal: at most 0.2)\n", indexP99 / scanP99);
    std::printf("  index / 1-3-gram     p99 %.3f   (goal: at most 2)\n", indexP99 / gramP99);
    for (const auto& [size, made] : sizes) {
        std::printf("  %d products: index build (median of 5) %.1f ms = %.1f x the walk's p50 keystroke; patched after "
                    "one stock change (median of 21) %.3f ms = %.4f x the build (goal: at most 1 ms)\n",
            size, made.buildMs, made.buildMs / linearP50, made.patchMs, made.patchMs / made.buildMs);
    }
    return 0;
}
