#pragma once

#include "models/online_store/catalogue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>


// The pricing screen's rows, filters and pages: every variant of the catalogue with its
// cost, price and margin. Prices are held in whole pence and costs in ten-thousandths
// of a pound (a cost may carry four decimals), so the margin bands compare exact
// figures: cost 10.00 at 15.00 is 20 % and cost 35.00 at 60.00 is 30 %, both "20–30%".
namespace ravelin::pricing {

inline constexpr qsizetype kPricingPageSize = 30;
// No price below a penny is ever written: the till and the web shop would sell free.
inline constexpr qint64 kLowestPricePence = 1;

// The margin band chips, in the order shown.
enum class MarginFilter { all, low, mid, high, noData };
// "All margins", "< 20%", "20–30%", "> 30%", "No cost data".
QString marginFilterLabel(MarginFilter filter);

// A location's stock filter, in the order its dropdown offers them.
enum class StockChoice { any, outOfStock, low, inStock };
// "Any", "Out of stock", "Low (1–5)", "In stock (>5)".
QString stockChoiceLabel(StockChoice choice);

// The bottle sizes offered as chips: "100cl" … "2.5cl".
const QStringList& pricingSizes();

// One listed variant.
struct PricingRow {
    ProductRecord product; // the product the variant belongs to
    QString productId;
    QString variantId;
    std::optional<QString> inventoryItemId;
    QString title;
    QString variantTitle; // empty for "Default Title"
    std::optional<QString> sku;
    std::optional<QString> suppliers;
    std::optional<qint64> costTenThousandths; // ex VAT, as the online store holds it
    std::optional<qint64> compareAtPence;
    qint64 pricePence = 0;

    // Lower-cased once per catalogue: the texts the search reads and the size chips'
    // "variant title, space, title".
    QString searchTitle, searchVariant, searchSku, searchSuppliers, sizeText;

    // A cost above 0. The store holds 0.00 for a cost never entered, so a cost of 0 or
    // below is no cost for the margins, the bands and the margin prices: it would make
    // every price a 100 % margin and a 30 % price of £0.00.
    bool hasCost() const { return costTenThousandths && *costTenThousandths > 0; }
    // The cost to the penny, as held.
    std::optional<qint64> costPence() const;
    // Cost × 1.2 to the penny.
    std::optional<qint64> costWithVatPence() const;
    // Price − cost × 1.2 (a margin including VAT) to the penny.
    std::optional<qint64> marginPence() const;
    // The margin over the price, in percent; none without a cost or a price above 0.
    std::optional<double> marginPct() const;
    bool isLow() const;
    bool isMid() const;
    bool isHigh() const;
    // Cost × 1.2 ÷ 0.7, the price for a 30 % margin, to the penny; none without a cost
    // or below a penny.
    std::optional<qint64> suggestedPence() const;
};

// Every variant of every product in catalogue order; a variant whose price is not a
// number is left out.
QList<PricingRow> buildPricingRows(const Catalogue& products);

// The distinct non-empty product types, sorted.
QStringList pricingCategories(const Catalogue& products);
// Every location of every inventory level, in the order first met: id and name.
QList<std::pair<QString, QString>> pricingLocations(const Catalogue& products);

struct PricingFilters {
    QString search;
    std::optional<QChar> letter;
    QSet<QString> sizes;
    std::optional<QString> category;
    QList<std::pair<QString, StockChoice>> stock; // per location id, in the locations' order
    MarginFilter margin = MarginFilter::all;
};

// Whether the text holds the size where no digit or point comes before it, so "5cl"
// keeps "5cl" and not "75cl" or "2.5cl". Both lower-cased.
bool textHasSize(const QString& text, const QString& size);

// The rows' lowered search texts (title, variant title, SKU, suppliers) laid end to end,
// each text closed by a separator, so that a keystroke's search is one walk along one
// block of text rather than four searches per row. Made once per catalogue.
class PricingSearchIndex {
public:
    PricingSearchIndex() = default;
    explicit PricingSearchIndex(const QList<PricingRow>& rows);

    // The places, in order, of the rows one of whose search texts holds the text (lowered
    // and trimmed by the caller; every row holds the empty text). A text holding the
    // separator itself is looked for in each of the row's texts, so that it never matches
    // across two of them; so are rows other than those the index was made of.
    std::vector<qsizetype> matching(const QList<PricingRow>& rows, const QString& text) const;

private:
    QString texts_;
    std::vector<qsizetype> ends_; // where each row's texts end in texts_
};

// The places in rows of the rows passing every filter, in their order (places, so that
// a keystroke copies no row); the index is the rows'. Stock is the product's: the sum of
// its variants at the location, so a product's variants pass or fail together.
QList<qsizetype> applyPricingFilters(
    const QList<PricingRow>& rows, const PricingSearchIndex& index, const PricingFilters& filters);

// One page of a filtered list: the stored index held within the pages.
struct PricingPage {
    int pages = 1;
    int index = 0;
    qsizetype first = 0;
    qsizetype count = 0;

    bool operator==(const PricingPage&) const = default;
};
PricingPage pricingPage(qsizetype filteredCount, int storedIndex);

// How many selected ids belong to the filtered rows (on any page).
qsizetype pricingSelectionCount(
    const QList<PricingRow>& rows, const QList<qsizetype>& filtered, const QSet<QString>& selected);

// The rows, their search index, categories and locations of one catalogue, made
// together off the UI thread.
struct PricingCatalogue {
    QList<PricingRow> rows;
    PricingSearchIndex search;
    QStringList categories;
    QList<std::pair<QString, QString>> locations;
};
PricingCatalogue preparePricingCatalogue(const Catalogue& products);

} // namespace ravelin::pricing
