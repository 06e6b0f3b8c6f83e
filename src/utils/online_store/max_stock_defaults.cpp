/*
 * Works out how many bottles of a product the shop should hold and how much of a delivery goes
 * there. A maximum stored on the product wins; without one, the default is guessed from words in
 * the product type and titles. splitReceived then takes whichever maximum the caller passes in.
 */
#include "utils/online_store/max_stock_defaults.h"

#include <algorithm>

namespace ravelin {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(QLatin1String(word)); });
}

// Whether the lowered text names a miniature's size: "5cl" not following a digit or a
// point, so 15cl and 0.5cl are full-size bottles.
bool namesMiniature(const QString& lower)
{
    const QLatin1String size("5cl");
    // A rejected match does not end the search: in "15cl and 5cl" the first hit follows a digit,
    // the second follows a blank and counts.
    for (qsizetype at = lower.indexOf(size); at >= 0; at = lower.indexOf(size, at + 1)) {
        const char16_t before = at > 0 ? lower[at - 1].unicode() : u' ';
        if (before != u'.' && (before < u'0' || before > u'9'))
            return true;
    }
    return false;
}

} // namespace

qint64 defaultMaxStockForText(const QString& text, const std::optional<QString>& productType)
{
    const QString type = productType.value_or(QString()).toLower();
    if (containsAny(type, {"beer", "lager", "ale"}))
        return 12;
    if (containsAny(type, {"wine", "champagne", "prosecco"}))
        return 6;
    const QString lower = text.toLower();
    // Full-size bottles leave here, so the spirit tests below see miniatures only: "rum 5cl" gives
    // 3, "rum 70cl" gives 2.
    if (!namesMiniature(lower))
        return 2;
    if (lower.contains(QLatin1String("vodka")))
        return 2;
    if (lower.contains(QLatin1String("rum")))
        return 3;
    return 5;
}

qint64 defaultMaxStock(const ShopifyProduct& product, const ProductVariant& variant)
{
    return defaultMaxStockForText(variant.title + QLatin1Char(' ') + product.title, product.productType);
}

qint64 effectiveMaxStock(const ShopifyProduct& product, const ProductVariant& variant, int month)
{
    const bool christmas = month == 11 || month == 12;
    const std::optional<qint64> stored =
        christmas && product.maxStockShopDecember ? product.maxStockShopDecember : product.maxStockShop;
    // Presence is tested, not the value, so a stored maximum of 0 stays 0.
    return stored ? *stored : defaultMaxStock(product, variant);
}

qint64 effectiveMaxStock(const ShopifyProduct& product, int month, qint64 defaultMax)
{
    const bool christmas = month == 11 || month == 12;
    const std::optional<qint64> stored =
        christmas && product.maxStockShopDecember ? product.maxStockShopDecember : product.maxStockShop;
    return stored ? *stored : defaultMax;
}

qint64 splitReceived(qint64 currentShop, qint64 received, qint64 shopMax)
{
    if (received < 1)
        return 0;
    // std::clamp needs its lower bound not above the upper, which the return above ensures. With a
    // maximum of 12 and 10 in the shop, 2 of 6 received go there; with 15 in the shop, none.
    return std::clamp<qint64>(shopMax - currentShop, 0, received);
}

} // namespace ravelin
