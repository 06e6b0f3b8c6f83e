// The till's product search per keystroke over the catalogue bench's generated
// catalogue (20,000 products, about 40,000 variants with stock at three locations):
// the search index beside the walk over the whole list, each keystroke of several
// twelve-character queries typed one character at a time, with in-stock only off and
// on. Every keystroke is timed for both in turn, so a busy machine slows both alike;
// the figures are p50 and p99 of each and the index's as ratios to the walk's (goal:
// p99 at most 0.2 of the walk's). The index's build, made once per catalogue on the
// thread pool, is given against one keystroke of the walk, and beside it the index
// patched after one stock change (goal: at most 1 ms), with the build as its floor, at
// 5,000 and 20,000 products.
#include "services/pos/till_search_index.h"
#include "support/core/till_search_reference.h"
#include "synthetic_catalogue.h"
#include "bench_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

using bench::percentile;

constexpr int kProducts = 20'000;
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
    std::vector<double> linear;
    std::vector<double> indexed;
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
                    if (found != walked) {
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
    std::printf("Till search per keystroke: %d products, %lld variants, %zu keystrokes each\n", kProducts,
        static_cast<long long>(variants), linear.size());
    std::printf("  walk over the list   p50 %.3f ms   p99 %.3f ms\n", linearP50, linearP99);
    std::printf("  search index         p50 %.3f ms   p99 %.3f ms\n", indexP50, indexP99);
    std::printf("  index / walk         p50 %.3f      p99 %.3f   (goal: p99 <= 0.2)\n", indexP50 / linearP50,
        indexP99 / linearP99);
    for (const auto& [size, made] : sizes) {
        std::printf("  %d products: index build (median of 5) %.1f ms = %.1f x the walk's p50 keystroke; patched after "
                    "one stock change (median of 21) %.3f ms = %.4f x the build (goal: at most 1 ms)\n",
            size, made.buildMs, made.buildMs / linearP50, made.patchMs, made.patchMs / made.buildMs);
    }
    return 0;
}
