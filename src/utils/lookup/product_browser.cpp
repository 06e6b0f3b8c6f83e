/*
 * Filters and sorts a product catalogue and writes the text lines shown for its products and
 * variants. BrowserCatalogue::of goes through the products once and leaves lowered texts, sizes,
 * stock figures and title ranks in arrays indexed by place in the catalogue. browseProducts reads
 * those arrays with a BrowserFilters: it marks the products that pass, then puts the marked places
 * in order. Its result is a list of places, so it has meaning just for the catalogue it was made
 * from. A BrowserSearchHits carried from call to call lets a longer query start from the products
 * of the last one.
 */
#include "utils/lookup/product_browser.h"

#include "utils/location_label.h"
#include "utils/pricing/pricing_table.h"
#include "utils/text_find.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>


namespace ravelin::lookup {

namespace {

// Shopify gives this title to the sole variant of a product without options, so the labels below
// leave it out.
const QString kBrowserDefaultTitle = QStringLiteral("Default Title");
const QString kBrowserJoin = QStringLiteral(" \u00b7 ");

// The figure a price filter compares: the unit cost or the selling price, by basis. None means the
// cost is absent or the price text is not a number, and such a variant then meets no price range.
std::optional<double> browserPrice(const ProductVariant& variant, PriceBasis basis)
{
    if (basis == PriceBasis::cost)
        return variant.unitCost;
    bool ok = false;
    const double price = variant.price.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(price) : std::nullopt;
}

QStringList variantParts(const ProductVariant& variant)
{
    QStringList parts;
    if (variant.sku && !variant.sku->isEmpty())
        parts.append(QStringLiteral("SKU: ") + *variant.sku);
    parts.append(QStringLiteral("\u00a3") + variant.price);
    if (variant.unitCost)
        parts.append(QStringLiteral("Cost: \u00a3") + QString::number(*variant.unitCost, 'f', 2));
    return parts;
}

} // namespace

QString stockOptionLabel(StockOption option)
{
    switch (option) {
    case StockOption::any:
        return QStringLiteral("Any");
    case StockOption::negative:
        return QStringLiteral("Negative");
    case StockOption::outOfStock:
        return QStringLiteral("Out of stock");
    case StockOption::low:
        return QStringLiteral("Low (1\u20135)");
    case StockOption::inStock:
        return QStringLiteral("In stock (>5)");
    }
    return {};
}

// The options overlap: a stock of -2 passes both negative and outOfStock, while 0 passes
// outOfStock alone. Low covers 1 to 5 inclusive, so inStock starts at 6.
bool stockOptionKeeps(StockOption option, qint64 stock)
{
    switch (option) {
    case StockOption::any:
        return true;
    case StockOption::negative:
        return stock < 0;
    case StockOption::outOfStock:
        return stock <= 0;
    case StockOption::low:
        return stock >= 1 && stock <= 5;
    case StockOption::inStock:
        return stock > 5;
    }
    return true;
}

const QStringList& browserSizes()
{
    static const QStringList sizes{QStringLiteral("100cl"), QStringLiteral("75cl"), QStringLiteral("70cl"),
        QStringLiteral("50cl"), QStringLiteral("20cl"), QStringLiteral("5cl"), QStringLiteral("3cl"),
        QStringLiteral("2.5cl")};
    return sizes;
}

double productSizeCl(const ShopifyProduct& product)
{
    // Static, so the pattern is compiled once rather than for each product. The look-behind stops
    // a match from starting in the middle of a number.
    static const QRegularExpression size(
        QStringLiteral("(?<!\\d)(\\d+\\.?\\d*)cl\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const ProductVariant& variant : product.variants) {
        // The variant title stands first, so a size there wins over one in the product title:
        // "5cl" with "Gin 70cl" gives 5. A product without variants gives -1 even when its own
        // title names a size.
        const QRegularExpressionMatch match = size.match(variant.title + u' ' + product.title);
        if (match.hasMatch())
            return match.captured(1).toDouble();
    }
    return -1;
}

// Takes two passes over the products, because each stock array has one entry per location and the
// full list of locations is known only after the first pass.
BrowserCatalogue BrowserCatalogue::of(Catalogue products)
{
    BrowserCatalogue out;
    QSet<QString> categories;
    QHash<QString, qsizetype> locationAt;
    for (const ProductRecord& product : products) {
        if (product->productType && !product->productType->isEmpty())
            categories.insert(*product->productType);
        for (const ProductVariant& variant : product->variants) {
            for (const InventoryLevel& level : variant.inventoryLevels) {
                // A location keeps the name it had where it was first met; later levels with the
                // same id add nothing.
                if (!locationAt.contains(level.locationId)) {
                    locationAt.insert(level.locationId, out.locations.size());
                    out.locations.append({level.locationId, abbrevLocation(level.locationName)});
                }
            }
        }
    }
    out.categories = QStringList(categories.begin(), categories.end());
    std::sort(out.categories.begin(), out.categories.end());
    out.prepared.reserve(products.size());
    for (const ProductRecord& product : products) {
        Prepared p;
        // The line ends keep a query from matching across two fields, such as the end of a title
        // and the start of a vendor.
        p.search = product->title.toLower() + u'\n' + product->vendor.value_or(QString()).toLower() + u'\n';
        for (const ProductVariant& variant : product->variants) {
            p.search += variant.sku.value_or(QString()).toLower() + u'\n' + variant.barcode.value_or(QString()).toLower()
                + u'\n';
            p.sizeTexts.append((variant.title + u' ' + product->title).toLower());
        }
        out.searchBlock += p.search;
        out.searchBlock += kSearchEnd;
        // The end is taken after the separator, so it is also where the next product's text
        // starts. Search texts of 10 and 8 characters give the ends 11 and 20.
        out.searchEnds.push_back(out.searchBlock.size());
        p.upperTitle = product->title.toUpper();
        p.sizeCl = productSizeCl(*product);
        p.stock.assign(out.locations.size(), 0);
        for (qsizetype at = 0; at < out.locations.size(); ++at)
            p.stock[at] = product->totalAvailableAt(out.locations[at].id);
        out.prepared.push_back(std::move(p));
    }
    out.byTitle.resize(size_t(products.size()));
    std::iota(out.byTitle.begin(), out.byTitle.end(), qsizetype(0));
    // A stable sort keeps equal titles in catalogue order, which both title orders in
    // browseProducts rely on.
    std::stable_sort(out.byTitle.begin(), out.byTitle.end(),
        [&](qsizetype a, qsizetype b) { return QString::compare(products[a]->title, products[b]->title) < 0; });
    // Ranks are stored by catalogue place, not by sorted position. Titles B, A, B give byTitle 1,
    // 0, 2 and titleRank 1, 0, 1.
    out.titleRank.assign(size_t(products.size()), 0);
    qsizetype rank = 0;
    for (size_t at = 0; at < out.byTitle.size(); ++at) {
        if (at > 0 && products[out.byTitle[at]]->title != products[out.byTitle[at - 1]]->title)
            ++rank;
        out.titleRank[size_t(out.byTitle[at])] = rank;
    }
    // Moved last, as the loops and the sort above still read products.
    out.products = std::move(products);
    return out;
}

qsizetype BrowserCatalogue::locationIndex(const QString& id) const
{
    for (qsizetype at = 0; at < locations.size(); ++at) {
        if (locations[at].id == id)
            return at;
    }
    return -1;
}

// A stock filter left at "any" does not count, nor does a stock sort with only its location or
// only its direction set.
bool BrowserFilters::active() const
{
    return letter || !sizes.isEmpty() || category || minPrice || maxPrice
        || std::any_of(stock.begin(), stock.end(), [](StockOption o) { return o != StockOption::any; }) || nameSort
        || sizeSort || stockSortComplete() || !search.isEmpty();
}

// Assigning a fresh value resets each field, including one added later, so the basis has to be
// saved first and put back.
void BrowserFilters::clear()
{
    const PriceBasis kept = basis;
    *this = BrowserFilters{};
    basis = kept;
}

QList<qsizetype> browseProducts(const BrowserCatalogue& catalogue, const BrowserFilters& filters, BrowserSearchHits* hits)
{
    const QString query = filters.search.trimmed().toLower();
    QStringList sizes;
    for (const QString& size : filters.sizes)
        sizes.append(size.toLower());
    // The stock filters that limit, by location place, in the locations' order.
    std::vector<std::pair<qsizetype, StockOption>> stock;
    // Walking the catalogue's locations rather than the filter's own entries means that a filter
    // on a location this catalogue lacks has no effect.
    for (qsizetype at = 0; at < catalogue.locations.size(); ++at) {
        const StockOption option = filters.stock.value(catalogue.locations[at].id, StockOption::any);
        if (option != StockOption::any)
            stock.emplace_back(at, option);
    }
    const bool priced = filters.minPrice || filters.maxPrice;
    // Compared with the upper-cased title as it stands, so the letter has to be upper case to
    // match.
    const QString letter = filters.letter ? QString(*filters.letter) : QString();

    // The products whose text holds the query, found along the whole block at once (a
    // query holding a separator is looked for in each product's own text).
    std::vector<char> found;
    // A query without a separator cannot match across two products in the joined block. A blank
    // query searches nothing and leaves the hits as they were.
    const bool blockSearch = !query.isEmpty() && !query.contains(BrowserCatalogue::kSearchEnd) && !query.contains(u'\n');
    if (blockSearch) {
        const size_t products = size_t(catalogue.products.size());
        found.assign(products, 0);
        std::vector<qsizetype> places;
        // A text holding "gin" also holds "gi", so the products found for "gi" are enough to
        // search for "gin". They are reused when they make up at most a quarter of the catalogue:
        // of 1000 products, 250 are reused and 251 lead to a full walk.
        if (hits && !hits->query.isEmpty() && hits->places.size() * 4 <= products && query.contains(hits->query)) {
            for (const qsizetype at : hits->places) {
                if (size_t(at) < products && findText(catalogue.prepared[size_t(at)].search, query) >= 0) {
                    found[size_t(at)] = 1;
                    places.push_back(at);
                }
            }
        } else {
            size_t product = 0;
            // Hits come in rising order, so product only moves forward to the one whose text holds
            // the hit. With ends 11 and 20, a hit at 14 belongs to product 1, and the search goes
            // on from 20. Skipping to that end lists a product once however often it holds the
            // query.
            for (qsizetype hit = findText(catalogue.searchBlock, query, 0); hit >= 0;) {
                while (catalogue.searchEnds[product] <= hit)
                    ++product;
                found[product] = 1;
                places.push_back(qsizetype(product));
                hit = findText(catalogue.searchBlock, query, catalogue.searchEnds[product]);
            }
        }
        if (hits)
            *hits = {query, std::move(places)};
    }
    // Tells whether the product at a place passes every filter that is set. An unset filter passes
    // all products; a size or price filter drops a product without variants.
    const auto keeps = [&](qsizetype at) {
        const ShopifyProduct& product = *catalogue.products[at];
        const BrowserCatalogue::Prepared& p = catalogue.prepared[size_t(at)];
        if (blockSearch ? !found[size_t(at)] : (!query.isEmpty() && !p.search.contains(query)))
            return false;
        if (!letter.isEmpty() && !p.upperTitle.startsWith(letter))
            return false;
        if (!sizes.isEmpty()
            && std::none_of(p.sizeTexts.begin(), p.sizeTexts.end(), [&](const QString& text) {
                   return std::any_of(sizes.begin(), sizes.end(),
                       [&](const QString& size) { return pricing::textHasSize(text, size); });
               }))
            return false;
        if (filters.category && product.productType != filters.category)
            return false;
        // One variant has to meet both bounds, which are inclusive. With variants at 5 and 50, a
        // range of 10 to 40 drops the product.
        if (priced
            && std::none_of(product.variants.begin(), product.variants.end(), [&](const ProductVariant& variant) {
                   const std::optional<double> price = browserPrice(variant, filters.basis);
                   return price && (!filters.minPrice || *price >= *filters.minPrice)
                       && (!filters.maxPrice || *price <= *filters.maxPrice);
               }))
            return false;
        return std::none_of(stock.begin(), stock.end(),
            [&](const auto& rule) { return !stockOptionKeeps(rule.second, p.stock[size_t(rule.first)]); });
    };

    const bool byStock = filters.stockSortComplete();
    // The filters run in catalogue order, where the prepared texts lie one after another;
    // a sort by title then only walks the title order over the marks.
    const qsizetype count = catalogue.products.size();
    std::vector<char> passes(size_t(count), 0);
    qsizetype passing = 0;
    for (qsizetype at = 0; at < count; ++at) {
        if (keeps(at)) {
            passes[size_t(at)] = 1;
            ++passing;
        }
    }
    QList<qsizetype> kept;
    kept.reserve(passing);
    // The title order is already prepared, so a sort by name alone needs no comparisons here. A
    // size or stock sort goes to the general sort below.
    if (!filters.sizeSort && !byStock && filters.nameSort) {
        const std::vector<qsizetype>& order = catalogue.byTitle;
        if (*filters.nameSort == NameSort::az) {
            for (qsizetype at : order)
                if (passes[size_t(at)])
                    kept.append(at);
            return kept;
        }
        // Descending, equal titles still in catalogue order.
        for (size_t end = order.size(); end > 0;) {
            // Finds the run of equal titles that ends here and adds it forwards, where a plain
            // backward walk would reverse it. With byTitle 1, 0, 2 and ranks 0, 1, 1 the result is
            // 0, 2, 1.
            size_t start = end - 1;
            const qsizetype rank = catalogue.titleRank[size_t(order[start])];
            while (start > 0 && catalogue.titleRank[size_t(order[start - 1])] == rank)
                --start;
            for (size_t at = start; at < end; ++at)
                if (passes[size_t(order[at])])
                    kept.append(order[at]);
            end = start;
        }
        return kept;
    }
    for (qsizetype at = 0; at < count; ++at)
        if (passes[size_t(at)])
            kept.append(at);
    if (!filters.nameSort && !filters.sizeSort && !byStock)
        return kept;

    // A location not in this catalogue gives -1; each product then counts as 0 there and the
    // titles decide the order.
    const qsizetype stockAt = byStock ? catalogue.locationIndex(*filters.stockSortLocation) : qsizetype(-1);
    const bool descending = filters.nameSort == NameSort::za;
    // A complete stock sort comes first and sets the size sort aside. Ties go to the title,
    // ascending unless the name sort is za, and equal titles stay in catalogue order because the
    // sort is stable.
    std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) {
        const BrowserCatalogue::Prepared& pa = catalogue.prepared[size_t(a)];
        const BrowserCatalogue::Prepared& pb = catalogue.prepared[size_t(b)];
        if (byStock) {
            const qint64 sa = stockAt >= 0 ? pa.stock[size_t(stockAt)] : 0;
            const qint64 sb = stockAt >= 0 ? pb.stock[size_t(stockAt)] : 0;
            if (sa != sb)
                return filters.stockSortDirection == StockSort::highLow ? sa > sb : sa < sb;
        } else if (filters.sizeSort && pa.sizeCl != pb.sizeCl) {
            // Products without a size go last in both directions. Two of them are equal at -1 and
            // do not reach this point, so the comparison stays consistent.
            if (pa.sizeCl < 0)
                return false;
            if (pb.sizeCl < 0)
                return true;
            return *filters.sizeSort == SizeSort::desc ? pa.sizeCl > pb.sizeCl : pa.sizeCl < pb.sizeCl;
        }
        const qsizetype ra = catalogue.titleRank[size_t(a)];
        const qsizetype rb = catalogue.titleRank[size_t(b)];
        return descending ? ra > rb : ra < rb;
    });
    return kept;
}

QString productDetailLine(const ShopifyProduct& product)
{
    QStringList parts;
    if (product.vendor && !product.vendor->isEmpty())
        parts.append(*product.vendor);
    if (product.productType && !product.productType->isEmpty())
        parts.append(*product.productType);
    // With several variants no single SKU or price speaks for the product; variantDetailLine gives
    // those for each variant.
    if (product.variants.size() == 1) {
        const ProductVariant& only = product.variants.first();
        if (only.title != kBrowserDefaultTitle && !only.title.isEmpty())
            parts.append(only.title);
        parts.append(variantParts(only));
    }
    return parts.join(kBrowserJoin);
}

QString variantDetailLine(const ProductVariant& variant)
{
    const QStringList parts = variantParts(variant);
    return parts.isEmpty() ? variant.title : variant.title + kBrowserJoin + parts.join(kBrowserJoin);
}

// A null variant gives the product title alone before the location. Otherwise the label reads like
// "Gin — 70cl @ Shop".
QString stockEditLabel(const ShopifyProduct& product, const ProductVariant* variant, const QString& locationLabel)
{
    QString label = product.title;
    if (variant && variant->title != kBrowserDefaultTitle)
        label += QStringLiteral(" \u2014 ") + variant->title;
    return label + QStringLiteral(" @ ") + locationLabel;
}

} // namespace ravelin::lookup
