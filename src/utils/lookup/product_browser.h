#pragma once

#include "models/online_store/catalogue.h"
#include "models/price_basis.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The product browser's rules: what each product shows, how the catalogue is filtered
// and sorted, and the figures worked out once per catalogue so that a keystroke reads
// prepared text rather than lowering the whole catalogue again.
namespace ravelin::lookup {

enum class NameSort { az, za };
enum class SizeSort { desc, asc };
enum class StockSort { highLow, lowHigh };
// A location's stock filter, in the order its drop-down offers them.
enum class StockOption { any, negative, outOfStock, low, inStock };

// "Any", "Negative", "Out of stock", "Low (1–5)", "In stock (>5)".
QString stockOptionLabel(StockOption option);
inline constexpr StockOption kStockOptions[] = {
    StockOption::any, StockOption::negative, StockOption::outOfStock, StockOption::low, StockOption::inStock};
bool stockOptionKeeps(StockOption option, qint64 stock);

// The bottle size chips, in the order shown: "100cl" … "2.5cl".
const QStringList& browserSizes();

// The bottle size in centilitres of the first variant whose "variant title, blank,
// product title" holds a number directly followed by "cl" (any case, not preceded by a
// digit, "cl" ending a word); -1 when none does.
double productSizeCl(const ShopifyProduct& product);

// One stock location met in the catalogue, with its short label.
struct BrowserLocation {
    QString id;
    QString label;

    bool operator==(const BrowserLocation&) const = default;
};

// The catalogue with what the filters and sorts read, made once per catalogue: the
// distinct categories sorted by character code, the locations in the order first met
// (products, then variants, then levels, in order), and per product its lowered search
// text, its size texts, its size and its stock at each location.
struct BrowserCatalogue {
    Catalogue products;
    QStringList categories;
    QList<BrowserLocation> locations;

    struct Prepared {
        QString search;            // lowered title, vendor, SKUs and barcodes, each closed by '\n'
        QStringList sizeTexts;     // per variant, lowered "variant title, blank, title"
        QString upperTitle;
        double sizeCl = -1;
        std::vector<qint64> stock; // per location, in the locations' order
    };
    std::vector<Prepared> prepared;
    // Every product's search text end to end, each closed by kSearchEnd, and where each
    // ends: a keystroke's search is one walk along one block of text.
    static constexpr QChar kSearchEnd = QChar(0x1f);
    QString searchBlock;
    std::vector<qsizetype> searchEnds;
    // The places in title order (by character code, equal titles in catalogue order),
    // and each place's rank in it (equal titles share one).
    std::vector<qsizetype> byTitle;
    std::vector<qsizetype> titleRank;

    static BrowserCatalogue of(Catalogue products);
    qsizetype locationIndex(const QString& id) const;
};

struct BrowserFilters {
    QString search; // as typed; trimmed and lowered when applied
    std::optional<QChar> letter;
    QSet<QString> sizes;
    std::optional<QString> category;
    std::optional<double> minPrice;
    std::optional<double> maxPrice;
    PriceBasis basis = PriceBasis::selling;
    QHash<QString, StockOption> stock; // by location id; a location missing is "Any"
    std::optional<NameSort> nameSort;
    std::optional<SizeSort> sizeSort;
    std::optional<QString> stockSortLocation;
    std::optional<StockSort> stockSortDirection;

    bool stockSortComplete() const { return stockSortLocation && stockSortDirection; }
    // Any filter or sort set, or any text in the search field (blanks too); the price
    // basis alone does not count.
    bool active() const;
    // Clears every filter and sort; the basis stays.
    void clear();
};

// The products whose search text held the last query searched in one catalogue: a query
// that holds that one (typing on) can only be found among them, which is quicker than a
// walk along the whole text once they are few. Its owner starts it afresh whenever it
// searches another catalogue.
struct BrowserSearchHits {
    QString query;
    std::vector<qsizetype> places; // in catalogue order
};

// The places in the catalogue of the products the filters keep, in the order the sorts
// give (the catalogue's order when none applies). With `hits`, a query that holds the
// last one looks only among its products, and the hits become this query's.
QList<qsizetype> browseProducts(
    const BrowserCatalogue& catalogue, const BrowserFilters& filters, BrowserSearchHits* hits = nullptr);

// The muted line under a title: vendor, type and, for a product of one variant, its
// parts ("SKU: …", "£…", "Cost: £…"), joined by " · ".
QString productDetailLine(const ShopifyProduct& product);
// A variant row's line: its title, then " · " and its parts when any.
QString variantDetailLine(const ProductVariant& variant);
// The stock edit dialog's label for a variant of the product at a location.
QString stockEditLabel(const ShopifyProduct& product, const ProductVariant* variant, const QString& locationLabel);

} // namespace ravelin::lookup
