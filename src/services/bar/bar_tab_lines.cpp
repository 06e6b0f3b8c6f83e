/*
 * Shortens product titles for the bar tab screens, filters the catalogue by a typed query, and
 * adds up stock and tab quantities. The functions keep no state between calls and leave their
 * arguments unchanged. Sums and products go through the pence helpers, even where they count
 * units.
 */
#include "services/bar/bar_tab_lines.h"

#include "utils/pence.h"

#include <QRegularExpression>

namespace ravelin {

QString withoutBarName(const QString& title)
{
    // At least one hyphen or blank must follow the name, so a title that is the bar name alone
    // stays whole.
    static const QRegularExpression barName(QStringLiteral("^Brindle's Bar[-\\s]+"), QRegularExpression::CaseInsensitiveOption);
    return QString(title).remove(barName);
}

QString barLineTitle(const QString& title)
{
    // The dash is required here, so a name followed only by blanks is kept.
    static const QRegularExpression barName(
        QStringLiteral("^Brindle's Bar\\s*[-\u2013]\\s*"), QRegularExpression::CaseInsensitiveOption);
    return QString(title).remove(barName);
}

Catalogue matchingBarProducts(const Catalogue& products, const QString& query)
{
    if (query.isEmpty())
        return products;
    const QString wanted = query.toLower();
    Catalogue out;
    for (const ProductRecord& product : products) {
        bool match = product->title.toLower().contains(wanted);
        // Stops at the first variant that matches, so a product is added once however many of its
        // variants match.
        for (qsizetype i = 0; !match && i < product->variants.size(); ++i) {
            const ProductVariant& variant = product->variants[i];
            // A missing barcode or SKU reads as empty text, which cannot contain the query, known
            // here not to be empty.
            match = variant.barcode.value_or(QString()).toLower().contains(wanted)
                || variant.sku.value_or(QString()).toLower().contains(wanted);
        }
        if (match)
            out.append(product);
    }
    return out;
}

Catalogue matchingTitles(const Catalogue& products, const QString& query)
{
    if (query.isEmpty())
        return products;
    const QString wanted = query.toLower();
    Catalogue out;
    for (const ProductRecord& product : products) {
        if (product->title.toLower().contains(wanted))
            out.append(product);
    }
    return out;
}

std::optional<qint64> stockAt(const ShopifyProduct& product, const std::optional<QString>& locationId)
{
    if (!locationId || locationId->isEmpty())
        return std::nullopt;
    bool tracked = false;
    qint64 sum = 0;
    for (const ProductVariant& variant : product.variants) {
        // One tracked variant is enough for the product to have a figure; the untracked ones still
        // count in the sum.
        tracked = tracked || variant.tracked;
        sum = pence::add(sum, variant.availableAt(*locationId));
    }
    if (!tracked)
        return std::nullopt;
    return sum;
}

qint64 quantityOnTab(const DraftOrder& tab, const ShopifyProduct& product)
{
    qint64 sum = 0;
    for (const DraftOrderLineItem& line : tab.lineItems) {
        if (!line.variantId)
            continue;
        for (const ProductVariant& variant : product.variants) {
            if (variant.id == *line.variantId) {
                sum = pence::add(sum, line.quantity);
                break;
            }
        }
    }
    return sum;
}

// The price becomes pence before it is multiplied, so a line is an exact multiple of its unit
// price.
qint64 lineValuePence(qint64 quantity, double unitPrice) { return pence::times(quantity, pence::fromPounds(unitPrice)); }

} // namespace ravelin
