#pragma once

#include "models/online_store/catalogue.h"
#include "models/pricing/advent_config.h"
#include "models/pricing/advent_set.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What one copy of a gift set costs, sells for and how many copies its lines allow.
// A shop bottle is bought whole and poured into samples, so a sample costs the
// bottle's cost over the samples it yields; a bar line is held as shots already costed
// one by one. Pounds throughout, unrounded: figures are rounded once, for display.
namespace ravelin::pricing {

// How a line's cost was found.
enum class AdventCostBasis { recorded, estimated, donated };

struct AdventLineCost {
    double costPerSample = 0; // pounds ex VAT: the line's cost in one set
    qint64 samplesPerBottle = 1; // sets one bottle of the line fills; 1 for a bar line
    AdventCostBasis basis = AdventCostBasis::recorded;

    bool operator==(const AdventLineCost&) const = default;
};

// One line as the costing takes it.
struct AdventLineInput {
    std::optional<double> costExVat;
    bool donated = false;
    std::optional<double> retailIncVat;
    std::optional<qint64> sizeCl;
    AdventSource source = AdventSource::shopBottle;
    qint64 stock = 0;
};

// The catalogue's figures for one variant.
struct AdventLiveFigure {
    std::optional<double> costExVat;
    std::optional<double> retailIncVat;
    qint64 stock = 0;

    bool operator==(const AdventLiveFigure&) const = default;
};
using AdventLiveFigures = QHash<QString, AdventLiveFigure>;

// A bar line yields 1; a shop line the config's samples per bottle (at least 1),
// scaled by floor(samples × size / 70) for a known size other than 70 cl, at least 1.
qint64 adventSamplesPerBottle(const AdventConfig& config, std::optional<qint64> sizeCl, AdventSource source);

// A donated line costs nothing; otherwise a cost above 0 is used as recorded, and
// without one the cost is estimated from the selling price with the built-in bar
// pricing (0 when there is no price to estimate from). A shop line's cost is divided
// over its samples.
AdventLineCost adventLineCost(const AdventConfig& config, std::optional<double> costExVat, bool donated,
    std::optional<double> retailIncVat, std::optional<qint64> sizeCl, AdventSource source);

// The set's costing: consumables and margin from the set's overrides, else the
// config; buildable sets the smallest shop yield and the smallest bar stock (a negative
// stock counting as 0) over the kinds of line it holds, 0 without lines.
AdventCosting adventSetCosting(const AdventConfig& config, std::optional<double> consumablesOverride,
    const QList<AdventLineInput>& lines, std::optional<double> marginOverride);

// The price text of a variant as pounds; none when it does not read as a number.
std::optional<double> priceFromText(const QString& text);

// The figures of every variant of the shop catalogue, then of the bar products; a
// variant met again replaces the first entry. Stock is the sum of the available
// quantities of all its levels.
AdventLiveFigures adventLiveFigures(const Catalogue& shop, const Catalogue& bar);

// The line as costed now: the live cost and price where the catalogue has them, else
// those taken when it was added; the live stock while the variant is in the figures.
AdventLineInput adventLineInput(const AdventSetLine& line, const AdventLiveFigures& figures);

// The set's costing from the live figures.
AdventCosting adventLiveCosting(const AdventConfig& config, const AdventSet& set, const AdventLiveFigures& figures);

// The bottle size in whole centilitres found in the variant title, else the product
// title ("70cl", "700ml", "1L", "2.5cl" → 3); none without a size above 0 in either.
std::optional<qint64> adventSizeFromTitles(const QString& variantTitle, const QString& productTitle);

} // namespace ravelin::pricing
