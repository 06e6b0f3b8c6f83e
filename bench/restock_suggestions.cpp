// The restock suggestions over the shared generated catalogue (20,000 products, about
// 40,000 variants at three locations) and 250 and 5,000 orders of three lines each: the
// walk that makes the lines beside one plain pass that reads each variant's two levels
// (goal: at most 3×), and the tally of units sold beside a plain sum of the same lines
// (goal: at most 3×), the lines given their keys as the restock's read gives them. The
// screen tallies, walks the catalogue and indexes the lines on the thread pool; the UI
// thread only keeps the hand-added lines (none here) and extends the index over them,
// the longest run it is left (goal: at most 16 ms); a whole run
// (tally, walk and index) is shown beside it. Last, the walk over a catalogue a
// quarter the size with the 5,000 orders, for its growth (goal: at most 4.5 for 4× the
// products). Medians of 15 rounds, each measured in turn with its floor so that a busy
// machine slows both alike.
#include "bench_figures.h"
#include "synthetic_catalogue.h"
#include "utils/stock/restock_suggestions.h"
#include "utils/stock/suggestion_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRounds = 15;

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The orders as the restock reads them: each order's lines given their keys as it is read.
QList<ShopifyOrder> ordersOver(const Catalogue& catalogue, int count, OrderLineKeys& keys)
{
    QList<ShopifyOrder> orders;
    for (int o = 0; o < count; ++o) {
        ShopifyOrder order;
        for (int l = 0; l < 3; ++l) {
            const ProductVariant& variant = catalogue[(o * 37 + l * 7919) % catalogue.size()]->variants[0];
            OrderLineItem line;
            line.quantity = 1 + (o + l) % 3;
            line.sku = variant.sku;
            line.variantId = variant.id;
            order.lineItems.append(line);
        }
        keys.give(order);
        orders.append(order);
    }
    return orders;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    const QString storage = bench::syntheticLocationId("Warehouse");
    const QString shop = bench::syntheticLocationId("Shop");
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("restock suggestions: %d products, %lld variants\n", kProducts, static_cast<long long>(variants));

    for (const int orderCount : {250, 5'000}) {
        auto keys = std::make_shared<OrderLineKeys>();
        const QList<ShopifyOrder> orders = ordersOver(catalogue, orderCount, *keys);
        std::vector<double> passes, plainPass, tallies, plainSums, runs, published;
        qint64 sink = 0;
        qsizetype lineCount = 0;
        for (int r = 0; r < kRounds; ++r) {
            SoldTally tally;
            tallies.push_back(bench::timedMs([&] { tally = tallySoldQuantities(orders, keys); }));
            plainSums.push_back(bench::timedMs([&] {
                for (const ShopifyOrder& order : orders) {
                    for (const OrderLineItem& line : order.lineItems)
                        sink += line.quantity;
                }
            }));
            QList<restock::SuggestedItem> lines;
            passes.push_back(bench::timedMs([&] { lines = restock::buildSuggestionLines(catalogue, storage, shop, tally, 6); }));
            sink += lines.size();
            lineCount = lines.size();
            auto index = std::make_shared<restock::SuggestionIndex>(lines);
            published.push_back(bench::timedMs([&] {
                QList<restock::SuggestedItem> shown = restock::withManualLines(lines, {});
                auto kept = std::make_unique<restock::SuggestionIndex>(std::move(*index));
                kept->extend(shown);
                sink += kept->size();
            }));
            plainPass.push_back(bench::timedMs([&] {
                for (const ProductRecord& product : catalogue) {
                    for (const ProductVariant& variant : product->variants)
                        sink += variant.availableAt(storage) - variant.availableAt(shop);
                }
            }));
            runs.push_back(bench::timedMs([&] {
                const SoldTally again = tallySoldQuantities(orders, keys);
                const QList<restock::SuggestedItem> made = restock::buildSuggestionLines(catalogue, storage, shop, again, 6);
                sink += restock::SuggestionIndex(made).size();
            }));
        }
        const double passRatio = median(passes) / std::max(median(plainPass), 1e-6);
        // The plain sum of a few hundred lines takes microseconds; the tally's hashing is
        // set against it per line, with a floor of one microsecond.
        const double tallyRatio = median(tallies) / std::max(median(plainSums), 1e-3);
        const double longestRun = *std::max_element(runs.begin(), runs.end());
        const double longestPublish = *std::max_element(published.begin(), published.end());
        std::printf("%5d orders: passes %.2f ms, plain pass %.2f ms (%.2f×, goal ≤ 3×); tally %.3f ms, plain sum "
                    "%.3f ms (%.2f×, goal ≤ 3×); longest on the UI thread (showing the result) %.2f ms (goal ≤ 16 ms), "
                    "longest whole run on the pool %.1f ms, %lld lines [%lld]\n",
            orderCount, median(passes), median(plainPass), passRatio, median(tallies), median(plainSums), tallyRatio,
            longestPublish, longestRun, static_cast<long long>(lineCount), static_cast<long long>(sink % 10));
    }

    // Growth: the walk and the plain pass over a quarter of the products, in turn with
    // the whole catalogue's, with the tally of the 5,000 orders.
    const Catalogue quarter = bench::syntheticCatalogue(kProducts / 4);
    auto soldKeys = std::make_shared<OrderLineKeys>();
    const SoldTally sold = tallySoldQuantities(ordersOver(catalogue, 5'000, *soldKeys), soldKeys);
    std::vector<double> small, large, smallPlain, largePlain;
    qint64 sink = 0;
    const auto plainOver = [&](const Catalogue& over) {
        for (const ProductRecord& product : over) {
            for (const ProductVariant& variant : product->variants)
                sink += variant.availableAt(storage) - variant.availableAt(shop);
        }
    };
    for (int r = 0; r < kRounds; ++r) {
        small.push_back(bench::timedMs([&] { sink += restock::buildSuggestionLines(quarter, storage, shop, sold, 6).size(); }));
        smallPlain.push_back(bench::timedMs([&] { plainOver(quarter); }));
        large.push_back(bench::timedMs([&] { sink += restock::buildSuggestionLines(catalogue, storage, shop, sold, 6).size(); }));
        largePlain.push_back(bench::timedMs([&] { plainOver(catalogue); }));
    }
    std::printf("growth for 4× the products (%d → %d): passes %.2f → %.2f ms (%.2f, goal ≤ 4.5), plain pass %.2f → "
                "%.2f ms (%.2f) [%lld]\n",
        kProducts / 4, kProducts, median(small), median(large), median(large) / std::max(median(small), 1e-6),
        median(smallPlain), median(largePlain), median(largePlain) / std::max(median(smallPlain), 1e-6),
        static_cast<long long>(sink % 10));
    return 0;
}
