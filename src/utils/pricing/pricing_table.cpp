/*
 * Flattens the catalogue into one row per priced variant, then filters, counts and pages those
 * rows. preparePricingCatalogue builds the rows first and the search index from them;
 * applyPricingFilters needs both together and returns places in the row list, not copies. Those
 * places feed pricingSelectionCount, while pricingPage needs only their number. Places and index
 * are good only for the row list they were made from. Margins and bands are worked out on demand
 * from each row's whole-number price and cost.
 */
#include "utils/pricing/pricing_table.h"

#include "models/online_store/shopify_product.h"
#include "utils/exact_decimal.h"
#include "utils/text_find.h"

#include <QHash>

#include <algorithm>

namespace ravelin::pricing {

namespace {

// n ÷ d to the nearest whole number, halves away from zero; d above 0.
qint64 dividedRounded(qint64 n, qint64 d)
{
    // Doubling both sides avoids halving an odd d. Integer division cuts towards zero, so a
    // negative n is rounded as its positive mirror: 5 ÷ 10 gives 1 and -5 ÷ 10 gives -1.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// The number of places sets the unit: 2 for pence, 4 for ten-thousandths of a pound. Text that
// does not read as a decimal gives none.
std::optional<qint64> scaledText(const QString& text, int places)
{
    const std::optional<ExactDecimal> value = readExactDecimal(text);
    if (!value)
        return std::nullopt;
    return value->scaledTo(places);
}

} // namespace

QString marginFilterLabel(MarginFilter filter)
{
    switch (filter) {
    case MarginFilter::all: return QStringLiteral("All margins");
    case MarginFilter::low: return QStringLiteral("< 20%");
    case MarginFilter::mid: return QStringLiteral("20–30%");
    case MarginFilter::high: return QStringLiteral("> 30%");
    case MarginFilter::noData: return QStringLiteral("No cost data");
    }
    return {};
}

QString stockChoiceLabel(StockChoice choice)
{
    switch (choice) {
    case StockChoice::any: return QStringLiteral("Any");
    case StockChoice::outOfStock: return QStringLiteral("Out of stock");
    case StockChoice::low: return QStringLiteral("Low (1–5)");
    case StockChoice::inStock: return QStringLiteral("In stock (>5)");
    }
    return {};
}

const QStringList& pricingSizes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList sizes{QStringLiteral("100cl"), QStringLiteral("75cl"), QStringLiteral("70cl"),
        QStringLiteral("50cl"), QStringLiteral("20cl"), QStringLiteral("5cl"), QStringLiteral("3cl"),
        QStringLiteral("2.5cl")};
    return sizes;
}

std::optional<qint64> PricingRow::costPence() const
{
    // Tests only that a cost is present, not hasCost(), so a held cost of 0 comes back as 0 pence
    // rather than none.
    if (!costTenThousandths)
        return std::nullopt;
    return dividedRounded(*costTenThousandths, 100);
}

std::optional<qint64> PricingRow::costWithVatPence() const
{
    if (!costTenThousandths)
        return std::nullopt;
    // Cost × 1.2 ÷ 100 in whole numbers: 10.00 is held as 100000, and 1200000 ÷ 1000 is 1200
    // pence. Rounding happens once, after the VAT is added.
    return dividedRounded(*costTenThousandths * 12, 1000);
}

std::optional<qint64> PricingRow::marginPence() const
{
    // The result may be negative: cost 10.00 at a price of 10.00 gives 1000000 − 1200000, which is
    // -200 pence.
    if (!hasCost())
        return std::nullopt;
    // In hundred-thousandths of a pound, exact: price × 1000 − cost × 12.
    return dividedRounded(pricePence * 1000 - *costTenThousandths * 12, 1000);
}

std::optional<double> PricingRow::marginPct() const
{
    if (!hasCost() || pricePence <= 0)
        return std::nullopt;
    // The subtraction is done in whole numbers and only the difference becomes a double. For cost
    // 10.00 at 15.00 it is 300000 over 1500000, or 20 %.
    const double margin = double(pricePence * 1000 - *costTenThousandths * 12);
    return margin / double(pricePence * 1000) * 100;
}

// The bands compare price and cost exactly: below 20 % is 0.8 × price < 1.2 × cost,
// at most 30 % is 0.7 × price ≤ 1.2 × cost.
bool PricingRow::isLow() const
{
    // 0.8 × price < 1.2 × cost reduces to 2 × price < 3 × cost, and the × 100 brings pence to the
    // cost's unit. Cost 10.00 at 15.00 gives 300000 on both sides, so exactly 20 % is not low.
    return hasCost() && pricePence > 0 && 2 * pricePence * 100 < 3 * *costTenThousandths;
}

bool PricingRow::isMid() const
{
    // Cost 35.00 at 60.00 gives 4200000 on both sides, so exactly 30 % still counts as mid.
    return hasCost() && pricePence > 0 && !isLow() && 7 * pricePence * 100 <= 12 * *costTenThousandths;
}

bool PricingRow::isHigh() const
{
    // High is whatever the other two bands leave, so no row is in two bands. A row with a cost but
    // a price of 0 or below is in none of them and passes only MarginFilter::all.
    return hasCost() && pricePence > 0 && !isLow() && !isMid();
}

std::optional<qint64> PricingRow::suggestedPence() const
{
    if (!hasCost())
        return std::nullopt;
    // The 700 joins the division by 0.7 with the step from ten-thousandths to pence: cost 10.00
    // gives 1200000 ÷ 700, or 1714 pence.
    const qint64 suggested = dividedRounded(*costTenThousandths * 12, 700);
    // A cost of 0.0029 rounds to 0 pence and gives none, while 0.0030 just reaches 1 penny.
    return suggested >= kLowestPricePence ? std::optional(suggested) : std::nullopt;
}

QList<PricingRow> buildPricingRows(const Catalogue& products)
{
    QList<PricingRow> rows;
    for (const ProductRecord& record : products) {
        const ShopifyProduct& product = *record;
        // Lowered once per product, outside the variant loop, and shared by all its rows.
        const QString title = product.title.toLower();
        const QString suppliers = product.suppliers.value_or(QString()).toLower();
        for (const ProductVariant& variant : product.variants) {
            const std::optional<qint64> price = scaledText(variant.price, 2);
            if (!price)
                continue;
            PricingRow row;
            row.product = record;
            row.productId = product.id;
            row.variantId = variant.id;
            if (!variant.inventoryItemId.isEmpty())
                row.inventoryItemId = variant.inventoryItemId;
            row.title = product.title;
            // Emptying the default title also keeps it out of searchVariant and sizeText, so a
            // search cannot match that placeholder.
            row.variantTitle = variant.title == ProductVariant::kDefaultTitle ? QString() : variant.title;
            row.sku = variant.sku;
            row.suppliers = product.suppliers;
            // Unlike an unreadable price, an unreadable cost does not drop the row; it is listed
            // without a cost.
            if (variant.unitCost) {
                if (const std::optional<ExactDecimal> cost = exactDecimalOf(*variant.unitCost))
                    row.costTenThousandths = cost->scaledTo(4);
            }
            if (variant.compareAtPrice)
                row.compareAtPence = scaledText(*variant.compareAtPrice, 2);
            row.pricePence = *price;
            row.searchTitle = title;
            row.searchVariant = row.variantTitle.toLower();
            row.searchSku = variant.sku.value_or(QString()).toLower();
            row.searchSuppliers = suppliers;
            // The space stops the two titles from running together: "6" followed by "5cl" would
            // read as "65cl" and hide the size from textHasSize.
            row.sizeText = row.searchVariant + QLatin1Char(' ') + title;
            rows.append(std::move(row));
        }
    }
    return rows;
}

QStringList pricingCategories(const Catalogue& products)
{
    QSet<QString> seen;
    for (const ProductRecord& product : products) {
        if (product->productType && !product->productType->isEmpty())
            seen.insert(*product->productType);
    }
    QStringList categories(seen.begin(), seen.end());
    // A QSet has no dependable order, so the sort is what makes the list stable. It compares
    // character codes, so capitals come before small letters.
    std::sort(categories.begin(), categories.end());
    return categories;
}

QList<std::pair<QString, QString>> pricingLocations(const Catalogue& products)
{
    QList<std::pair<QString, QString>> locations;
    QSet<QString> seen;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            for (const InventoryLevel& level : variant.inventoryLevels) {
                // Locations are told apart by id alone, and the first name met for an id is the
                // one kept.
                if (!seen.contains(level.locationId)) {
                    seen.insert(level.locationId);
                    locations.append({level.locationId, level.locationName});
                }
            }
        }
    }
    return locations;
}

bool textHasSize(const QString& text, const QString& size)
{
    if (size.isEmpty())
        return false;
    // A refused match does not end the search: in "75cl and 5cl" the first hit follows a 7, and
    // the walk goes on to the second, which follows a space.
    for (qsizetype at = text.indexOf(size); at >= 0; at = text.indexOf(size, at + 1)) {
        if (at == 0)
            return true;
        const QChar before = text[at - 1];
        if (!before.isDigit() && before != QLatin1Char('.'))
            return true;
    }
    return false;
}

namespace {

// Closes each search text in the index; a text searched for that holds it is looked for
// text by text.
constexpr QChar kSearchSeparator(0x1F);

bool rowHolds(const PricingRow& row, const QString& text)
{
    return row.searchTitle.contains(text) || row.searchVariant.contains(text) || row.searchSku.contains(text)
        || row.searchSuppliers.contains(text);
}

bool stockPasses(qint64 stock, StockChoice choice)
{
    switch (choice) {
    case StockChoice::any: return true;
    // Stock below zero counts as out of stock too.
    case StockChoice::outOfStock: return stock <= 0;
    case StockChoice::low: return stock >= 1 && stock <= 5;
    case StockChoice::inStock: return stock > 5;
    }
    return true;
}

bool marginPasses(const PricingRow& row, MarginFilter filter)
{
    switch (filter) {
    case MarginFilter::all: return true;
    case MarginFilter::low: return row.isLow();
    case MarginFilter::mid: return row.isMid();
    case MarginFilter::high: return row.isHigh();
    case MarginFilter::noData: return !row.hasCost();
    }
    return true;
}

} // namespace

PricingSearchIndex::PricingSearchIndex(const QList<PricingRow>& rows)
{
    // The 4 is one separator per text, so the reserved length is exact and the appends below need
    // not grow the string.
    qsizetype length = 0;
    for (const PricingRow& row : rows)
        length += row.searchTitle.size() + row.searchVariant.size() + row.searchSku.size() + row.searchSuppliers.size() + 4;
    texts_.reserve(length);
    ends_.reserve(size_t(rows.size()));
    for (const PricingRow& row : rows) {
        for (const QString* text : {&row.searchTitle, &row.searchVariant, &row.searchSku, &row.searchSuppliers}) {
            texts_.append(*text);
            texts_.append(kSearchSeparator);
        }
        // Taken after the row's last separator, so the ends strictly increase, as the binary
        // search in matching needs. Texts "gin", "", "a1" and "" end at 9.
        ends_.push_back(texts_.size());
    }
}

std::vector<qsizetype> PricingSearchIndex::matching(const QList<PricingRow>& rows, const QString& text) const
{
    // The fallback below compares only the number of rows, so a caller that changes a row's texts
    // must make a new index even when the count stays the same.
    std::vector<qsizetype> found;
    // A text holding the separator, or rows the index was not made of, are searched row by row.
    if (text.isEmpty() || text.contains(kSearchSeparator) || ends_.size() != size_t(rows.size())) {
        for (qsizetype at = 0; at < rows.size(); ++at) {
            if (text.isEmpty() || rowHolds(rows[at], text))
                found.push_back(at);
        }
        return found;
    }
    // Without the separator a match lies inside one text of one row: each match gives
    // its row, and the walk goes on from the end of that row's texts.
    auto row = ends_.begin();
    // Going on from *row, the end of the matched row, lists each row once however often it holds
    // the text.
    for (qsizetype at = findText(texts_, text); at >= 0; at = findText(texts_, text, *row)) {
        // The first end above the match is its row: with ends 9 and 20, a match at 9 belongs to
        // the second row. Matches only move forward, so the search can start at the current row.
        row = std::upper_bound(row, ends_.end(), at);
        found.push_back(row - ends_.begin());
    }
    return found;
}

QList<qsizetype> applyPricingFilters(
    const QList<PricingRow>& rows, const PricingSearchIndex& index, const PricingFilters& filters)
{
    // The rows' search texts are already lower-cased, so the search must be lowered to match them.
    const QString search = filters.search.trimmed().toLower();
    QStringList sizes;
    for (const QString& size : filters.sizes)
        sizes.append(size.toLower());
    QList<std::pair<QString, StockChoice>> stock;
    for (const auto& choice : filters.stock) {
        // Choices of any are dropped, so a list made up only of them skips the stock test
        // altogether.
        if (choice.second != StockChoice::any)
            stock.append(choice);
    }
    // Whether a product passes the stock filters, worked out once per product.
    QHash<const ShopifyProduct*, bool> productStockPasses;
    // Filters of different kinds must all pass, but one matching size is enough. A row without a
    // product fails once a category or a stock choice is set.
    const auto passes = [&](const PricingRow& row) {
        if (filters.letter && !row.title.toUpper().startsWith(filters.letter->toUpper()))
            return false;
        if (!sizes.isEmpty()
            && std::none_of(sizes.begin(), sizes.end(), [&](const QString& size) { return textHasSize(row.sizeText, size); }))
            return false;
        const ShopifyProduct* product = row.product.get();
        if (filters.category && (!product || product->productType != *filters.category))
            return false;
        if (!stock.isEmpty()) {
            auto known = productStockPasses.constFind(product);
            if (known == productStockPasses.cend()) {
                const bool passing = product && std::all_of(stock.begin(), stock.end(), [&](const auto& choice) {
                    return stockPasses(product->totalAvailableAt(choice.first), choice.second);
                });
                known = productStockPasses.insert(product, passing);
            }
            if (!*known)
                return false;
        }
        return marginPasses(row, filters.margin);
    };

    QList<qsizetype> kept;
    if (search.isEmpty()) {
        for (qsizetype at = 0; at < rows.size(); ++at) {
            if (passes(rows[at]))
                kept.append(at);
        }
        return kept;
    }
    // A search looks at the rows holding its text alone, rather than at every row.
    const std::vector<qsizetype> searched = index.matching(rows, search);
    kept.reserve(qsizetype(searched.size()));
    for (const qsizetype at : searched) {
        if (passes(rows[at]))
            kept.append(at);
    }
    return kept;
}

PricingPage pricingPage(qsizetype filteredCount, int storedIndex)
{
    constexpr qsizetype kMostPages = 999999;
    PricingPage page;
    // Rounds up and never goes below one page: 61 rows make 3 pages and 0 rows still make 1. The
    // upper bound keeps the count within an int.
    page.pages = int(std::clamp<qsizetype>((filteredCount + kPricingPageSize - 1) / kPricingPageSize, 1, kMostPages));
    // An index stored before the list shrank falls back to the last page; a negative one goes to
    // the first.
    page.index = std::clamp(storedIndex, 0, page.pages - 1);
    page.first = std::min(filteredCount, qsizetype(page.index) * kPricingPageSize);
    // The last page holds the remainder: 61 rows at index 2 start at 60 and leave 1.
    page.count = std::min(kPricingPageSize, filteredCount - page.first);
    return page;
}

qsizetype pricingSelectionCount(
    const QList<PricingRow>& rows, const QList<qsizetype>& filtered, const QSet<QString>& selected)
{
    if (selected.isEmpty())
        return 0;
    // Walks the filtered places rather than the ids, so a selected row hidden by a filter is not
    // counted. The places must point into these same rows.
    return std::count_if(
        filtered.begin(), filtered.end(), [&](qsizetype at) { return selected.contains(rows[at].variantId); });
}

PricingCatalogue preparePricingCatalogue(const Catalogue& products)
{
    QList<PricingRow> rows = buildPricingRows(products);
    // The index must be built before the rows are moved out below. It holds its own copy of the
    // texts, so the move does not disturb it.
    PricingSearchIndex search(rows);
    return {std::move(rows), std::move(search), pricingCategories(products), pricingLocations(products)};
}

} // namespace ravelin::pricing
