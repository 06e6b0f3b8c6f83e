/*
 * Turns the stored prices, costs and stock of a product into the figures its detail view shows,
 * and turns the texts typed in its dialogs into values to save. Money is held in whole pence from
 * reading to display, with an empty optional where there is no valid figure. Stored and typed
 * prices are read by separate functions, as typed ones have stricter rules and a ceiling.
 */
#include "utils/lookup/product_detail_figures.h"

#include "utils/exact_decimal.h"
#include "utils/money_text.h"
#include "utils/online_store/max_stock_defaults.h"
#include "utils/pence.h"
#include "utils/stock_figure.h"

namespace ravelin::lookup {

namespace {

const QString kMissingFigure = QStringLiteral("\u2014");

// The most a typed price may be: £1,000,000.
constexpr qint64 kMostTypedPricePence = 100'000'000;

} // namespace

std::optional<qint64> storedPricePence(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<ExactDecimal> value = readExactDecimal(*text);
    if (!value)
        return std::nullopt;
    // Two decimal places make the result pence: "12.50" becomes 1250.
    return value->scaledTo(2);
}

ProductDetailFigures detailFiguresOf(const ShopifyProduct& product, const ProductVariant& variant)
{
    ProductDetailFigures figures;
    // An unreadable price counts as 0, so any compare-at price above 0 is then shown and no margin
    // is worked out.
    figures.pricePence = storedPricePence(variant.price).value_or(0);
    figures.compareAtPence = storedPricePence(variant.compareAtPrice);
    figures.compareAtShown = figures.compareAtPence && *figures.compareAtPence > figures.pricePence;
    // The price has to be above 0 because it is the divisor. A price of 2000 pence and a cost of
    // 1250 give 750 × 100 ÷ 2000 = 37.5; a cost above the price gives a negative margin.
    if (variant.unitCost && figures.pricePence > 0) {
        const qint64 cost = pence::fromPounds(*variant.unitCost);
        figures.marginPercent = double(figures.pricePence - cost) * 100.0 / double(figures.pricePence);
    }
    for (const ProductVariant& each : product.variants)
        for (const InventoryLevel& level : each.inventoryLevels)
            figures.totalStock = pence::add(figures.totalStock, level.available);
    return figures;
}

QString detailMoney(std::optional<qint64> pence) { return pence ? money::pounds(*pence) : kMissingFigure; }

QString detailMargin(std::optional<double> percent)
{
    return percent ? money::fixed(*percent, 1) + u'%' : kMissingFigure;
}

std::optional<qint64> typedPricePence(const QString& text)
{
    const std::optional<ExactDecimal> value = readUnsignedDecimal(text.trimmed());
    if (!value)
        return std::nullopt;
    const qint64 pence = value->scaledTo(2);
    // The ceiling itself is accepted; one penny more is refused like text that is not a price.
    if (pence > kMostTypedPricePence)
        return std::nullopt;
    return pence;
}

std::optional<qint64> typedLevel(const QString& text) { return parseStockFigure(text); }

QString priceFieldText(const ProductVariant& variant)
{
    const std::optional<qint64> price = storedPricePence(variant.price);
    return price ? money::decimals(*price) : variant.price;
}

QString compareAtFieldText(const ProductVariant& variant)
{
    const std::optional<qint64> compareAt = storedPricePence(variant.compareAtPrice);
    return compareAt ? money::decimals(*compareAt) : QString();
}

// Only the selling price can refuse the edit. An unreadable compare-at text passes as none, the
// same as a blank one.
std::optional<PriceEdit> priceEditFrom(const QString& priceText, const QString& compareAtText)
{
    const std::optional<qint64> price = typedPricePence(priceText);
    if (!price)
        return std::nullopt;
    return PriceEdit{*price, typedPricePence(compareAtText)};
}

qint64 startingMaxStockShop(const ShopifyProduct& product)
{
    if (product.maxStockShop)
        return *product.maxStockShop;
    const QString variantTitle = product.variants.isEmpty() ? QString() : product.variants.first().title;
    return defaultMaxStockForText(variantTitle + u' ' + product.title, product.productType);
}

// The shop maximum is settled first because the other two fall back on it. With a starting level
// of 12, blank minimum and maximum and "20" for December, the levels are 12, 12 and 20.
StockLevelUpdate reorderLevelsFrom(
    const ShopifyProduct& product, const QString& minText, const QString& maxText, const QString& decemberText)
{
    StockLevelUpdate levels;
    levels.productId = product.id;
    levels.maxStockShop = typedLevel(maxText).value_or(startingMaxStockShop(product));
    levels.maxStockShopDecember = typedLevel(decemberText).value_or(levels.maxStockShop);
    levels.minStock = typedLevel(minText).value_or(levels.maxStockShop);
    return levels;
}

QString stockChangedNote(qint64 held)
{
    // The leading blank lets the note follow directly after another sentence.
    return QStringLiteral(" The stock there changed since it was shown: the store now holds %1.").arg(held);
}

} // namespace ravelin::lookup
