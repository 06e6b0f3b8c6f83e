/*
 * Builds a sorted list of the variants a gift set can take, then filters it by price band and
 * search words. The constructor does the parsing and lowering, so candidates() only compares
 * numbers and looks for substrings. adventLineFor() turns a chosen candidate into a set line, and
 * should be given the source the index was built with.
 */
#include "utils/pricing/advent_picker.h"

#include "models/bar_identity.h"
#include "utils/pricing/advent_costing.h"

#include <QRegularExpression>

#include <algorithm>

namespace ravelin::pricing {

namespace {

constexpr qint64 kSmallestShopBottleCl = 70;

qint64 totalStock(const ProductVariant& variant)
{
    qint64 stock = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        stock += level.available;
    return stock;
}

// Lowered to match the lowered titles of the entries. A blank search gives no words, which
// candidates() takes as a match for every entry.
QStringList searchWords(const QString& search)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return search.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

} // namespace

AdventPickerIndex::AdventPickerIndex(const Catalogue& products, AdventSource source)
{
    const BarIdentity& bar = BarIdentity::builtIn();
    for (const ProductRecord& product : products) {
        const bool barProduct = bar.isBarProduct(product->tags, product->title);
        // Keeps a product when both sides agree: bar products for bar shots, the others for shop
        // bottles.
        if (barProduct != (source == AdventSource::barShot))
            continue;
        for (const ProductVariant& variant : product->variants) {
            const std::optional<qint64> size = adventSizeFromTitles(variant.title, product->title);
            // A bottle whose titles give no size stays in; a 5 cl one is dropped and a 70 cl one
            // kept.
            if (source == AdventSource::shopBottle && size && *size < kSmallestShopBottleCl)
                continue;
            entries_.append({{product, &variant, size, totalStock(variant)},
                (product->title + u' ' + variant.title).toLower(), priceFromText(variant.price), variant.unitCost});
        }
    }
    // The stable sort leaves the variants of a product, and products with equal titles, in
    // catalogue order.
    std::stable_sort(entries_.begin(), entries_.end(),
        [](const Entry& a, const Entry& b) { return a.candidate.product->title < b.candidate.product->title; });
}

QList<AdventPickerCandidate> AdventPickerIndex::candidates(
    const QString& search, AdventPriceBasis basis, std::optional<double> min, std::optional<double> max) const
{
    const QStringList words = searchWords(search);
    const bool banded = min || max;
    QList<AdventPickerCandidate> found;
    for (const Entry& entry : entries_) {
        if (banded) {
            const std::optional<double>& price = basis == AdventPriceBasis::selling ? entry.selling : entry.cost;
            if (!price || (min && *price < *min) || (max && *price > *max))
                continue;
        }
        // Words may match in any order and inside longer words.
        const bool matches = std::all_of(
            words.begin(), words.end(), [&](const QString& word) { return entry.lowered.contains(word); });
        if (matches)
            found.append(entry.candidate);
    }
    return found;
}

AdventSetLine adventLineFor(const AdventPickerCandidate& candidate, AdventSource source)
{
    AdventSetLine line;
    line.variantId = candidate.variant->id;
    line.productTitle = candidate.product->title;
    line.variantTitle = candidate.variant->title;
    line.productId = candidate.product->id;
    if (!candidate.variant->inventoryItemId.isEmpty())
        line.inventoryItemId = candidate.variant->inventoryItemId;
    line.source = source;
    // A bar line is left without a size, since its yield is 1 whatever the size.
    if (source == AdventSource::shopBottle)
        line.sizeCl = candidate.sizeCl;
    // The figures at the time of adding, which adventLineInput() falls back on when the live ones
    // are absent.
    line.costExVatAtAdd = candidate.variant->unitCost;
    line.retailIncVatAtAdd = priceFromText(candidate.variant->price);
    line.stockAtAdd = candidate.stock;
    return line;
}

} // namespace ravelin::pricing
