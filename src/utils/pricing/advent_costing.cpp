#include "utils/pricing/advent_costing.h"

#include "utils/cost_estimate.h"
#include "utils/pricing/pricing_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ravelin::pricing {

namespace {

constexpr qint64 kStandardSizeCl = 70;

qint64 configuredSamples(const AdventConfig& config)
{
    return std::max<qint64>(1, config.setsPerBottle);
}

qint64 totalAvailable(const ProductVariant& variant)
{
    qint64 stock = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        stock += level.available;
    return stock;
}

void addFigures(AdventLiveFigures& figures, const Catalogue& products)
{
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants)
            figures.insert(variant.id, {variant.unitCost, priceFromText(variant.price), totalAvailable(variant)});
    }
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The unit after a size's number: "cl", "ml", or an "l" that does not begin "liter",
// "litre" or "ld"; each ending a word. Gives the millilitres in one of the unit.
std::optional<double> unitAt(QStringView title, qsizetype at)
{
    const auto ends = [&](qsizetype after) { return after >= title.size() || !isWordCharacter(title[after]); };
    const auto lowered = [&](qsizetype i) { return i < title.size() ? title[i].toLower() : QChar(); };
    const QChar first = lowered(at);
    const QChar second = lowered(at + 1);
    if (first == u'c' && second == u'l' && ends(at + 2))
        return 10.0;
    if (first == u'm' && second == u'l' && ends(at + 2))
        return 1.0;
    if (first != u'l' || !ends(at + 1))
        return std::nullopt;
    return 1000.0;
}

// The size of one title, as the pattern \b(\d+(?:\.\d+)?)\s*(cl|ml|l(?!iter|itre|d\b))\b
// read case-blind takes its first match; none without a match or when its number is
// not above 0. Scanned by hand: it runs for every variant of the catalogue.
std::optional<qint64> sizeFromTitle(QStringView title)
{
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (!title[i].isDigit() || (i > 0 && isWordCharacter(title[i - 1])))
            continue;
        qsizetype end = i;
        while (end < title.size() && title[end].isDigit())
            ++end;
        if (end + 1 < title.size() && title[end] == u'.' && title[end + 1].isDigit()) {
            end += 2;
            while (end < title.size() && title[end].isDigit())
                ++end;
        }
        qsizetype unit = end;
        while (unit < title.size() && title[unit].isSpace())
            ++unit;
        const std::optional<double> scale = unitAt(title, unit);
        if (!scale)
            continue;
        const double number = title.mid(i, end - i).toDouble();
        if (!(number > 0))
            return std::nullopt;
        return qint64(std::round(number * *scale / 10));
    }
    return std::nullopt;
}

} // namespace

namespace {

// The bodies of the two public rules below, here so that the costing of a set, which
// runs for every line, has them inline.
inline qint64 samplesPerBottle(const AdventConfig& config, std::optional<qint64> sizeCl, AdventSource source)
{
    if (source == AdventSource::barShot)
        return 1;
    const qint64 samples = configuredSamples(config);
    if (!sizeCl || *sizeCl <= 0 || *sizeCl == kStandardSizeCl)
        return samples;
    return std::max<qint64>(1, samples * *sizeCl / kStandardSizeCl);
}

inline AdventLineCost lineCost(const AdventConfig& config, std::optional<double> costExVat, bool donated,
    std::optional<double> retailIncVat, std::optional<qint64> sizeCl, AdventSource source)
{
    AdventLineCost result;
    result.samplesPerBottle = samplesPerBottle(config, sizeCl, source);
    if (donated) {
        result.basis = AdventCostBasis::donated;
        return result;
    }
    double cost = 0;
    if (costExVat && *costExVat > 0) {
        cost = *costExVat;
        result.basis = AdventCostBasis::recorded;
    } else {
        // The built-in bar pricing, never the stored settings, so that a set's cost
        // does not move with the bar's pricing.
        cost = estimateCostFromPrice(retailIncVat, source == AdventSource::barShot).value_or(0);
        result.basis = AdventCostBasis::estimated;
    }
    result.costPerSample = source == AdventSource::shopBottle ? cost / double(result.samplesPerBottle) : cost;
    return result;
}

// The line with the live figures of its variant, when the figures have it.
inline AdventLineInput lineInput(const AdventSetLine& line, const AdventLiveFigure* live)
{
    AdventLineInput input{line.costExVatAtAdd, line.donated, line.retailIncVatAtAdd, line.sizeCl, line.source,
        line.stockAtAdd};
    if (live) {
        if (live->costExVat)
            input.costExVat = live->costExVat;
        if (live->retailIncVat)
            input.retailIncVat = live->retailIncVat;
        input.stock = live->stock;
    }
    return input;
}

const AdventLiveFigure* liveFigure(const AdventSetLine& line, const AdventLiveFigures& figures)
{
    const auto found = figures.constFind(line.variantId);
    return found != figures.constEnd() ? &*found : nullptr;
}

} // namespace

qint64 adventSamplesPerBottle(const AdventConfig& config, std::optional<qint64> sizeCl, AdventSource source)
{
    return samplesPerBottle(config, sizeCl, source);
}

AdventLineCost adventLineCost(const AdventConfig& config, std::optional<double> costExVat, bool donated,
    std::optional<double> retailIncVat, std::optional<qint64> sizeCl, AdventSource source)
{
    return lineCost(config, costExVat, donated, retailIncVat, sizeCl, source);
}

namespace {

// A set's costing added up line by line, without a list of the lines to hold.
class CostingSum {
public:
    explicit CostingSum(const AdventConfig& config) : config_(config), shopYield_(configuredSamples(config)) {}

    void add(const AdventLineInput& line)
    {
        const AdventLineCost cost =
            lineCost(config_, line.costExVat, line.donated, line.retailIncVat, line.sizeCl, line.source);
        costing_.spiritCostExVat += cost.costPerSample;
        if (cost.basis == AdventCostBasis::estimated)
            ++costing_.estimatedLineCount;
        else if (cost.basis == AdventCostBasis::donated)
            ++costing_.donatedLineCount;
        if (line.source == AdventSource::shopBottle) {
            anyShop_ = true;
            shopYield_ = std::min(shopYield_, cost.samplesPerBottle);
        } else {
            const qint64 stock = std::max<qint64>(0, line.stock);
            barMinimum_ = anyBar_ ? std::min(barMinimum_, stock) : stock;
            anyBar_ = true;
        }
    }

    AdventCosting costing(std::optional<double> consumablesOverride, std::optional<double> marginOverride) const
    {
        AdventCosting costing = costing_;
        costing.consumablesExVat = consumablesOverride.value_or(config_.consumablesExVat);
        if (anyShop_ && anyBar_)
            costing.buildableSets = std::min(barMinimum_, shopYield_);
        else if (anyShop_)
            costing.buildableSets = shopYield_;
        else
            costing.buildableSets = anyBar_ ? barMinimum_ : 0;
        costing.setCostExVat = costing.spiritCostExVat + costing.consumablesExVat;
        costing.suggestedSellIncVat = sellForMarginPct(costing.setCostExVat, marginOverride.value_or(config_.marginPct) / 100);
        return costing;
    }

private:
    const AdventConfig& config_;
    AdventCosting costing_;
    qint64 shopYield_;
    qint64 barMinimum_ = 0;
    bool anyShop_ = false;
    bool anyBar_ = false;
};

} // namespace

AdventCosting adventSetCosting(const AdventConfig& config, std::optional<double> consumablesOverride,
    const QList<AdventLineInput>& lines, std::optional<double> marginOverride)
{
    CostingSum sum(config);
    for (const AdventLineInput& line : lines)
        sum.add(line);
    return sum.costing(consumablesOverride, marginOverride);
}

std::optional<double> priceFromText(const QString& text)
{
    // Read from the ASCII bytes, white space at either end left out: the catalogue's
    // price texts are plain decimals, and this runs for every variant of the catalogue.
    const char16_t* first = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* last = first + text.size();
    const auto blank = [](char16_t c) { return c < 0x80 ? c == u' ' || (c >= u'\t' && c <= u'\r') : QChar(c).isSpace(); };
    while (first != last && blank(*first))
        ++first;
    while (first != last && blank(last[-1]))
        --last;
    constexpr qsizetype kLongest = 40;
    if (first == last || last - first > kLongest)
        return std::nullopt;
    char bytes[kLongest];
    char* end = bytes;
    for (; first != last; ++first) {
        if (*first > 0x7f)
            return std::nullopt;
        *end++ = char(*first);
    }
    double price = 0;
    const auto [stop, error] = std::from_chars(bytes, end, price);
    if (error != std::errc() || stop != end || !std::isfinite(price))
        return std::nullopt;
    return price;
}

AdventLiveFigures adventLiveFigures(const Catalogue& shop, const Catalogue& bar)
{
    qsizetype variants = 0;
    for (const Catalogue* products : {&shop, &bar}) {
        for (const ProductRecord& product : *products)
            variants += product->variants.size();
    }
    AdventLiveFigures figures;
    figures.reserve(variants);
    addFigures(figures, shop);
    addFigures(figures, bar);
    return figures;
}

AdventLineInput adventLineInput(const AdventSetLine& line, const AdventLiveFigures& figures)
{
    return lineInput(line, liveFigure(line, figures));
}

AdventCosting adventLiveCosting(const AdventConfig& config, const AdventSet& set, const AdventLiveFigures& figures)
{
    // A batch of lines is looked up before any of it is costed, so that the lookups'
    // reads of memory overlap instead of each waiting on the costing before it.
    constexpr qsizetype kBatch = 32;
    std::array<const AdventLiveFigure*, kBatch> batch;
    CostingSum sum(config);
    for (qsizetype start = 0; start < set.lines.size(); start += kBatch) {
        const qsizetype count = std::min(kBatch, set.lines.size() - start);
        for (qsizetype i = 0; i < count; ++i)
            batch[i] = liveFigure(set.lines[start + i], figures);
        for (qsizetype i = 0; i < count; ++i)
            sum.add(lineInput(set.lines[start + i], batch[i]));
    }
    return sum.costing(set.consumablesExVat, set.marginPct);
}

std::optional<qint64> adventSizeFromTitles(const QString& variantTitle, const QString& productTitle)
{
    for (const QString* title : {&variantTitle, &productTitle}) {
        if (title->isEmpty())
            continue;
        if (const std::optional<qint64> size = sizeFromTitle(*title))
            return size;
    }
    return std::nullopt;
}

} // namespace ravelin::pricing
