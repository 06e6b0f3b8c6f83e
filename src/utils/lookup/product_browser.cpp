#include "utils/lookup/product_browser.h"

#include "utils/location_label.h"
#include "utils/pricing/pricing_table.h"

#include <QRegularExpression>

#include <algorithm>

namespace ravelin::lookup {

namespace {

const QString kBrowserDefaultTitle = QStringLiteral("Default Title");
const QString kBrowserJoin = QStringLiteral(" \u00b7 ");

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
    static const QRegularExpression size(
        QStringLiteral("(?<!\\d)(\\d+\\.?\\d*)cl\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const ProductVariant& variant : product.variants) {
        const QRegularExpressionMatch match = size.match(variant.title + u' ' + product.title);
        if (match.hasMatch())
            return match.captured(1).toDouble();
    }
    return -1;
}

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
        p.search = product->title.toLower() + u'\n' + product->vendor.value_or(QString()).toLower() + u'\n';
        for (const ProductVariant& variant : product->variants) {
            p.search += variant.sku.value_or(QString()).toLower() + u'\n' + variant.barcode.value_or(QString()).toLower()
                + u'\n';
            p.sizeTexts.append((variant.title + u' ' + product->title).toLower());
        }
        p.upperTitle = product->title.toUpper();
        p.sizeCl = productSizeCl(*product);
        p.stock.assign(out.locations.size(), 0);
        for (qsizetype at = 0; at < out.locations.size(); ++at)
            p.stock[at] = product->totalAvailableAt(out.locations[at].id);
        out.prepared.push_back(std::move(p));
    }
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

bool BrowserFilters::active() const
{
    return letter || !sizes.isEmpty() || category || minPrice || maxPrice
        || std::any_of(stock.begin(), stock.end(), [](StockOption o) { return o != StockOption::any; }) || nameSort
        || sizeSort || stockSortComplete() || !search.isEmpty();
}

void BrowserFilters::clear()
{
    const PriceBasis kept = basis;
    *this = BrowserFilters{};
    basis = kept;
}

QList<qsizetype> browseProducts(const BrowserCatalogue& catalogue, const BrowserFilters& filters)
{
    const QString query = filters.search.trimmed().toLower();
    QStringList sizes;
    for (const QString& size : filters.sizes)
        sizes.append(size.toLower());
    // The stock filters that limit, by location place, in the locations' order.
    std::vector<std::pair<qsizetype, StockOption>> stock;
    for (qsizetype at = 0; at < catalogue.locations.size(); ++at) {
        const StockOption option = filters.stock.value(catalogue.locations[at].id, StockOption::any);
        if (option != StockOption::any)
            stock.emplace_back(at, option);
    }
    const bool priced = filters.minPrice || filters.maxPrice;
    const QString letter = filters.letter ? QString(*filters.letter) : QString();

    QList<qsizetype> kept;
    for (qsizetype at = 0; at < catalogue.products.size(); ++at) {
        const ShopifyProduct& product = *catalogue.products[at];
        const BrowserCatalogue::Prepared& p = catalogue.prepared[size_t(at)];
        if (!query.isEmpty() && !p.search.contains(query))
            continue;
        if (!letter.isEmpty() && !p.upperTitle.startsWith(letter))
            continue;
        if (!sizes.isEmpty()
            && std::none_of(p.sizeTexts.begin(), p.sizeTexts.end(), [&](const QString& text) {
                   return std::any_of(sizes.begin(), sizes.end(),
                       [&](const QString& size) { return pricing::textHasSize(text, size); });
               }))
            continue;
        if (filters.category && product.productType != filters.category)
            continue;
        if (priced
            && std::none_of(product.variants.begin(), product.variants.end(), [&](const ProductVariant& variant) {
                   const std::optional<double> price = browserPrice(variant, filters.basis);
                   return price && (!filters.minPrice || *price >= *filters.minPrice)
                       && (!filters.maxPrice || *price <= *filters.maxPrice);
               }))
            continue;
        if (std::any_of(stock.begin(), stock.end(),
                [&](const auto& rule) { return !stockOptionKeeps(rule.second, p.stock[size_t(rule.first)]); }))
            continue;
        kept.append(at);
    }

    const qsizetype stockAt =
        filters.stockSortComplete() ? catalogue.locationIndex(*filters.stockSortLocation) : qsizetype(-1);
    const bool byStock = filters.stockSortComplete();
    if (!filters.nameSort && !filters.sizeSort && !byStock)
        return kept;
    const bool descending = filters.nameSort == NameSort::za;
    std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) {
        const BrowserCatalogue::Prepared& pa = catalogue.prepared[size_t(a)];
        const BrowserCatalogue::Prepared& pb = catalogue.prepared[size_t(b)];
        if (byStock) {
            const qint64 sa = stockAt >= 0 ? pa.stock[size_t(stockAt)] : 0;
            const qint64 sb = stockAt >= 0 ? pb.stock[size_t(stockAt)] : 0;
            if (sa != sb)
                return filters.stockSortDirection == StockSort::highLow ? sa > sb : sa < sb;
        } else if (filters.sizeSort && pa.sizeCl != pb.sizeCl) {
            if (pa.sizeCl < 0)
                return false;
            if (pb.sizeCl < 0)
                return true;
            return *filters.sizeSort == SizeSort::desc ? pa.sizeCl > pb.sizeCl : pa.sizeCl < pb.sizeCl;
        }
        const int order = QString::compare(catalogue.products[a]->title, catalogue.products[b]->title);
        return descending ? order > 0 : order < 0;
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

QString stockEditLabel(const ShopifyProduct& product, const ProductVariant* variant, const QString& locationLabel)
{
    QString label = product.title;
    if (variant && variant->title != kBrowserDefaultTitle)
        label += QStringLiteral(" \u2014 ") + variant->title;
    return label + QStringLiteral(" @ ") + locationLabel;
}

} // namespace ravelin::lookup
