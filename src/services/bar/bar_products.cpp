/*
 * Derives a bar product, sold by the shot, from a bottle in the shop: its title, tags,
 * description, price and cost. The bottle's size is read from its title by one shared pattern,
 * which barProductTitle uses to swap in the shot size and guessSizeCl to get centilitres. A word
 * search over titles stands beside them.
 */
#include "services/bar/bar_products.h"

#include "models/online_store/shopify_product.h"
#include "services/bar/bar_shot_pricing.h"
#include "utils/exact_decimal.h"

#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr int kMostSizeCl = 9999;

const QRegularExpression& sizeMention()
{
    // The word boundary after the unit keeps "5 lemons" from being read as 5 litres.
    static const QRegularExpression pattern(
        QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(cl|ml|l)\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString barProductTitle(const QString& bottleTitle)
{
    QString title = bottleTitle;
    const QRegularExpressionMatch size = sizeMention().match(title);
    // Only the first size in the title is replaced; a title without one just gains the prefix.
    if (size.hasMatch())
        title.replace(size.capturedStart(), size.capturedLength(), NewBarProduct::kUnitSize);
    return QStringLiteral("Brindle's Bar - ") + title;
}

int guessSizeCl(const QString& title)
{
    const QRegularExpressionMatch size = sizeMention().match(title);
    if (!size.hasMatch())
        return 70;
    const std::optional<ExactDecimal> amount = readExactDecimal(size.captured(1));
    if (!amount)
        return kMostSizeCl;
    const QString unit = size.captured(2).toLower();
    // Centilitres from litres (× 100), centilitres, or millilitres (÷ 10).
    ExactDecimal centilitres = *amount;
    // One more decimal place divides by ten: 700 ml becomes 70.0, hence 70 cl.
    if (unit == QLatin1String("ml"))
        centilitres.scale += 1;
    // For litres, asking for two places multiplies by 100: "0.7" gives 70.
    const qint64 cl = unit == QLatin1String("l") ? centilitres.scaledTo(2) : centilitres.scaledTo(0);
    // Capped while still 64 bits wide, so the cast to int cannot overflow: 150 litres would be
    // 15000 and gives 9999.
    return int(std::min<qint64>(cl, kMostSizeCl));
}

NewBarProduct barProductFrom(const ShopifyProduct& bottle, const BarShotPricing& pricing)
{
    NewBarProduct product;
    product.title = barProductTitle(bottle.title);
    product.vendor = bottle.vendor.value_or(QString());
    product.productType = bottle.productType.value_or(QStringLiteral("Spirits"));
    for (const QString& tag : bottle.tags) {
        if (!product.tags.contains(tag))
            product.tags.append(tag);
    }
    // Tested after the bottle's tags are copied, so a bottle that already has the bar tag does not
    // get it twice.
    if (!product.tags.contains(NewBarProduct::kBarTag))
        product.tags.append(NewBarProduct::kBarTag);
    product.descriptionHtml =
        QStringLiteral("THIS IS ONLY AVAILABLE IN THE BAR<br><br>") + bottle.descriptionHtml.value_or(QString());
    product.price = pricing.shotPricePounds();
    product.cost = pricing.perShotCostPounds();
    return product;
}

bool productMatchesQuery(const QString& title, const QString& query)
{
    const QString lowered = title.toLower();
    const QStringList words = query.trimmed().toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Words may come in any order and match inside others: "gin lon" finds "London Gin". A blank
    // query has no words and so matches every title.
    return std::all_of(words.begin(), words.end(), [&](const QString& word) { return lowered.contains(word); });
}

} // namespace ravelin
