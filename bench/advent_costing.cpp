// Gift-set costing over the shared generated catalogue (20,000 products, about 40,000
// variants): the live figures beside a plain pass that reads what they take from each
// variant (its id and price texts through, its cost, its levels summed) without keeping
// it (goal: at most 2×); 40 sets of 25 lines costed from new figures beside a pass that
// only looks their lines up, each done 50 times within a timing after one untimed pass
// (goal: at most 2×); the picker's candidates for a keystroke beside a scan of the
// lowered titles (goal: at most 3×). The figures and the picker's index are made on the
// thread pool by their providers; the longest event-loop gap while they are made, the
// UI thread costing the sets and filtering the picker meanwhile, is the last figure
// (goal: at most 50 ms). Medians of 15 rounds, each measured in turn with its floor so
// that a busy machine slows both alike.
#include "bench_figures.h"
#include "synthetic_catalogue.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/advent_costing_providers.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/pricing/advent_costing.h"
#include "utils/pricing/advent_picker.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRounds = 15;
constexpr int kGapRounds = 5;
constexpr int kSets = 40;
constexpr int kLinesPerSet = 25;
constexpr int kRepeats = 50;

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

qint64 textSum(const QString& text)
{
    qint64 sum = 0;
    for (const QChar c : text)
        sum += c.unicode();
    return sum;
}

// The longest event-loop gap while a fresh container makes the figures and the shop
// picker's index on the thread pool, the UI thread costing every set and filtering the
// picker for a keystroke every 16 ms meanwhile. Negative when they were not made.
double longestGapWhileMaking(const Catalogue& catalogue, const QList<AdventSet>& sets, const QStringList& keystrokes,
    qint64& sink)
{
    state::ProviderContainer container({
        state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(catalogue)),
        state::overrideWithValue(barProductsProvider, state::AsyncValue<Catalogue>::data(Catalogue())),
    });
    test::EventLoopGaps gaps;
    gaps.start();
    const state::Subscription figures = container.listen(adventLiveFiguresProvider, [](const auto&, const auto&) {});
    const state::Subscription index
        = container.listen(adventPickerIndexProvider(AdventSource::shopBottle), [](const auto&, const auto&) {});
    const AdventConfig config;
    int turn = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        const AdventLiveFigures& made = adventFiguresIn(container.read(adventLiveFiguresProvider));
        for (const AdventSet& set : sets)
            sink += adventLiveCosting(config, set, made).buildableSets;
        const auto shopIndex = container.read(adventPickerIndexProvider(AdventSource::shopBottle)).valueOr(nullptr);
        if (shopIndex)
            sink += shopIndex->candidates(keystrokes[turn++ % keystrokes.size()], AdventPriceBasis::selling, 30.0,
                std::nullopt)
                        .size();
    });
    typing.start(16);
    const bool made = test::processUntil(
        [&] {
            return container.read(adventLiveFiguresProvider).isData()
                && container.read(adventPickerIndexProvider(AdventSource::shopBottle)).isData();
        },
        60'000);
    gaps.stop();
    return made ? gaps.longestMs() : -1;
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

    std::vector<double> figuresMs, plainMs, levelsMs, costingMs, lookupMs, pickerMs, scanMs, indexMs;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        AdventLiveFigures figures;
        figuresMs.push_back(bench::timedMs([&] { figures = adventLiveFigures(catalogue, {}); }));
        plainMs.push_back(bench::timedMs([&] {
            for (const ProductRecord& product : catalogue) {
                for (const ProductVariant& variant : product->variants) {
                    sink += textSum(variant.id) + textSum(variant.price) + qint64(variant.unitCost.value_or(0));
                    for (const InventoryLevel& level : variant.inventoryLevels)
                        sink += level.available;
                }
            }
        }));
        levelsMs.push_back(bench::timedMs([&] {
            for (const ProductRecord& product : catalogue) {
                for (const ProductVariant& variant : product->variants) {
                    for (const InventoryLevel& level : variant.inventoryLevels)
                        sink += level.available;
                }
            }
        }));
        const auto lookUp = [&] {
            for (const AdventSet& set : sets) {
                for (const AdventSetLine& line : set.lines)
                    sink += figures.value(line.variantId).stock;
            }
        };
        // Once untimed, so that the costing and its floor both find the lines warm.
        lookUp();
        costingMs.push_back(bench::timedMs([&] {
            for (int repeat = 0; repeat < kRepeats; ++repeat) {
                for (const AdventSet& set : sets)
                    sink += adventLiveCosting(config, set, figures).buildableSets;
            }
        }) / kRepeats);
        lookupMs.push_back(bench::timedMs([&] {
            for (int repeat = 0; repeat < kRepeats; ++repeat)
                lookUp();
        }) / kRepeats);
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
    std::vector<double> gapMs;
    for (int r = 0; r < kGapRounds; ++r)
        gapMs.push_back(longestGapWhileMaking(catalogue, sets, keystrokes, sink));
    const bool allMade = std::all_of(gapMs.begin(), gapMs.end(), [](double gap) { return gap >= 0; });

    const double figuresRatio = median(figuresMs) / std::max(median(plainMs), 1e-3);
    const double costingRatio = median(costingMs) / std::max(median(lookupMs), 1e-3);
    const double pickerRatio = median(pickerMs) / std::max(median(scanMs), 1e-3);
    std::printf("live figures %.2f ms, plain pass %.2f ms (%.2f×, goal ≤ 2×); the levels alone %.2f ms\n",
        median(figuresMs), median(plainMs), figuresRatio, median(levelsMs));
    std::printf("costing %d sets of %d lines %.3f ms, lookups %.3f ms (%.2f×, goal ≤ 2×)\n", kSets, kLinesPerSet,
        median(costingMs), median(lookupMs), costingRatio);
    std::printf("picker keystroke %.2f ms, lowered-title scan %.2f ms (%.2f×, goal ≤ 3×); picker index %.2f ms\n",
        median(pickerMs), median(scanMs), pickerRatio, median(indexMs));
    std::printf("longest event-loop gap while the figures and the index are made %.1f ms%s (goal ≤ 50 ms) [%lld]\n",
        *std::max_element(gapMs.begin(), gapMs.end()), allMade ? "" : ", not all were made",
        static_cast<long long>(sink % 10));
    return 0;
}
