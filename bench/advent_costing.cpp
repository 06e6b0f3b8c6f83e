// Gift-set costing over the shared generated catalogue (20,000 products, about 40,000
// variants): the live figures beside a plain pass over every variant's levels (goal: at
// most 2×); 40 sets of 25 lines costed from new figures beside a pass that only looks
// their lines up (goal: at most 2×); the picker's candidates for a keystroke beside a
// scan of the lowered titles (goal: at most 3×). Each runs on the UI thread, so the
// longest of them (with the picker's index, made once per opening) is the longest gap
// it leaves there (goal: at most 50 ms). Medians of 15 rounds, each measured in turn
// with its floor so that a busy machine slows both alike.
#include "bench_figures.h"
#include "synthetic_catalogue.h"
#include "utils/pricing/advent_costing.h"
#include "utils/pricing/advent_picker.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRounds = 15;
constexpr int kSets = 40;
constexpr int kLinesPerSet = 25;

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QList<AdventSet> setsOver(const Catalogue& catalogue)
{
    QList<AdventSet> sets;
    for (int s = 0; s < kSets; ++s) {
        AdventSet set = AdventSet::create(QStringLiteral("Set %1").arg(s), AdventPreset::advent25, std::nullopt,
            kLinesPerSet, QDateTime());
        for (int l = 0; l < kLinesPerSet; ++l) {
            const ProductRecord& product = catalogue[(s * 7919 + l * 104729) % catalogue.size()];
            AdventSetLine line;
            line.variantId = product->variants[0].id;
            line.productTitle = product->title;
            line.sizeCl = 70;
            set.lines.append(line);
        }
        sets.append(set);
    }
    return sets;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("advent costing: %d products, %lld variants\n", kProducts, static_cast<long long>(variants));
    const QList<AdventSet> sets = setsOver(catalogue);
    const AdventConfig config;
    const QStringList keystrokes{"g", "gl", "gle", "glen", "glen 7", "glen 70"};

    std::vector<double> figuresMs, plainMs, costingMs, lookupMs, pickerMs, scanMs, indexMs;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        AdventLiveFigures figures;
        figuresMs.push_back(bench::timedMs([&] { figures = adventLiveFigures(catalogue, {}); }));
        plainMs.push_back(bench::timedMs([&] {
            for (const ProductRecord& product : catalogue) {
                for (const ProductVariant& variant : product->variants) {
                    for (const InventoryLevel& level : variant.inventoryLevels)
                        sink += level.available;
                }
            }
        }));
        costingMs.push_back(bench::timedMs([&] {
            for (const AdventSet& set : sets)
                sink += adventLiveCosting(config, set, figures).buildableSets;
        }));
        lookupMs.push_back(bench::timedMs([&] {
            for (const AdventSet& set : sets) {
                for (const AdventSetLine& line : set.lines)
                    sink += figures.value(line.variantId).stock;
            }
        }));
        std::optional<AdventPickerIndex> index;
        indexMs.push_back(bench::timedMs([&] { index.emplace(catalogue, AdventSource::shopBottle); }));
        const QString keystroke = keystrokes[r % keystrokes.size()];
        pickerMs.push_back(bench::timedMs(
            [&] { sink += index->candidates(keystroke, AdventPriceBasis::selling, 30.0, std::nullopt).size(); }));
        scanMs.push_back(bench::timedMs([&] {
            for (const ProductRecord& product : catalogue) {
                for (const ProductVariant& variant : product->variants)
                    sink += (product->title + u' ' + variant.title).toLower().contains(keystroke);
            }
        }));
    }
    const double figuresRatio = median(figuresMs) / std::max(median(plainMs), 1e-3);
    const double costingRatio = median(costingMs) / std::max(median(lookupMs), 1e-3);
    const double pickerRatio = median(pickerMs) / std::max(median(scanMs), 1e-3);
    const double longest = std::max({*std::max_element(figuresMs.begin(), figuresMs.end()),
        *std::max_element(costingMs.begin(), costingMs.end()), *std::max_element(indexMs.begin(), indexMs.end()),
        *std::max_element(pickerMs.begin(), pickerMs.end())});
    std::printf("live figures %.2f ms, plain pass %.2f ms (%.2f×, goal ≤ 2×)\n", median(figuresMs), median(plainMs),
        figuresRatio);
    std::printf("costing %d sets of %d lines %.3f ms, lookups %.3f ms (%.2f×, goal ≤ 2×)\n", kSets, kLinesPerSet,
        median(costingMs), median(lookupMs), costingRatio);
    std::printf("picker keystroke %.2f ms, lowered-title scan %.2f ms (%.2f×, goal ≤ 3×); picker index %.2f ms\n",
        median(pickerMs), median(scanMs), pickerRatio, median(indexMs));
    std::printf("longest UI-thread step %.1f ms (goal ≤ 50 ms) [%lld]\n", longest, static_cast<long long>(sink % 10));
    return 0;
}
