#pragma once

#include "models/online_store/catalogue_updates.h"
#include "models/online_store/shopify_product.h"

#include <QString>

#include <optional>

// The figures of the product detail view and the rules of its three edits.
namespace ravelin::lookup {

struct ProductDetailFigures {
    // The price as a number, 0 when it is not one.
    qint64 pricePence = 0;
    // The compare-at price when it is a number, and whether it stands above the price.
    std::optional<qint64> compareAtPence;
    bool compareAtShown = false;
    // (price − unit cost) ÷ price × 100 with a unit cost and a price above 0.
    std::optional<double> marginPercent;
    // Every level of every variant, active locations or not.
    qint64 totalStock = 0;
};

ProductDetailFigures detailFiguresOf(const ShopifyProduct& product, const ProductVariant& variant);

// "£12.50", or "—" for none; the margin as "37.5%" or "—".
QString detailMoney(std::optional<qint64> pence);
QString detailMargin(std::optional<double> percent);
// A stored decimal price in pence; none when it is not a plain decimal number.
std::optional<qint64> storedPricePence(const std::optional<QString>& text);

// A typed price: digits with at most one point (no sign, exponent, infinity or NaN),
// in whole pence rounded half away from zero; none for anything else.
std::optional<qint64> typedPricePence(const QString& text);
// A typed reorder level: digits only; none for anything else (a blank included).
std::optional<qint64> typedLevel(const QString& text);

// What the price dialog starts with: the price with two decimals (the stored text when
// it is not a number), and the compare-at price with two decimals or empty.
QString priceFieldText(const ProductVariant& variant);
QString compareAtFieldText(const ProductVariant& variant);

// The price dialog's answer: none while the selling price is not a price; a compare-at
// price that is blank or not a price clears it.
struct PriceEdit {
    qint64 pricePence = 0;
    std::optional<qint64> compareAtPence;
};
std::optional<PriceEdit> priceEditFrom(const QString& priceText, const QString& compareAtText);

// The reorder dialog: the shop fill level it starts from (the product's, else the
// default for the first variant's and the product's titles and type), and the levels
// saved from its three texts, a blank one taking the starting or the new MaxStockShop.
qint64 startingMaxStockShop(const ShopifyProduct& product);
StockLevelUpdate reorderLevelsFrom(
    const ShopifyProduct& product, const QString& minText, const QString& maxText, const QString& decemberText);

// What a refused stock level adds when the store holds another figure than the one
// the edit started from.
QString stockChangedNote(qint64 held);

} // namespace ravelin::lookup
