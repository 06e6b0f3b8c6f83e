// The restock suggestions over the shared generated catalogue (20,000 products, about
// 40,000 variants at three locations) and 250 and 5,000 orders of three lines each: the
// three passes beside one plain pass that reads each variant's two levels (goal: at most
// 4×), and the tally of units sold beside a plain sum of the same lines (goal: at most
// 2×). Both run on the UI thread when the screen makes its list, so a run (tally and
// passes) is also the longest gap it leaves there (goal: at most 50 ms). Medians of 15
// rounds, each measured in turn with its floor so that a busy machine slows both alike.
#include "bench_figures.h"
#include "synthetic_catalogue.h"
#include "utils/stock/restock_suggestions.h"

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

QList<ShopifyOrder> ordersOver(const Catalogue& catalogue, int count)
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
        const QList<ShopifyOrder> orders = ordersOver(catalogue, orderCount);
        std::vector<double> passes, plainPass, tallies, plainSums, runs;
        qint64 sink = 0;
        for (int r = 0; r < kRounds; ++r) {
            SoldTally tally;
            tallies.push_back(bench::timedMs([&] { tally = tallySoldQuantities(orders); }));
            plainSums.push_back(bench::timedMs([&] {
                for (const ShopifyOrder& order : orders) {
                    for (const OrderLineItem& line : order.lineItems)
                        sink += line.quantity;
                }
            }));
            QList<restock::SuggestedItem> lines;
            passes.push_back(bench::timedMs([&] { lines = restock::buildSuggestionLines(catalogue, storage, shop, tally, 6); }));
            sink += lines.size();
            plainPass.push_back(bench::timedMs([&] {
                for (const ProductRecord& product : catalogue) {
                    for (const ProductVariant& variant : product->variants)
                        sink += variant.availableAt(storage) - variant.availableAt(shop);
                }
            }));
            runs.push_back(bench::timedMs([&] {
                const SoldTally again = tallySoldQuantities(orders);
                sink += restock::buildSuggestionLines(catalogue, storage, shop, again, 6).size();
            }));
        }
        const double passRatio = median(passes) / std::max(median(plainPass), 1e-6);
        // The plain sum of a few hundred lines takes microseconds; the tally's hashing is
        // set against it per line, with a floor of one microsecond.
        const double tallyRatio = median(tallies) / std::max(median(plainSums), 1e-3);
        const double longestGap = *std::max_element(runs.begin(), runs.end());
        std::printf("%5d orders: passes %.2f ms, plain pass %.2f ms (%.2f×, goal ≤ 4×); tally %.3f ms, plain sum "
                    "%.3f ms (%.2f×, goal ≤ 2×); longest run %.1f ms (goal ≤ 50 ms) [%lld]\n",
            orderCount, median(passes), median(plainPass), passRatio, median(tallies), median(plainSums), tallyRatio,
            longestGap, static_cast<long long>(sink % 10));
    }
    return 0;
}
