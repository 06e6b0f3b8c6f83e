/*
 * Finds variants by scanning the whole catalogue once and comparing both codes of each variant
 * with one normalised needle.
 */
#include "services/pos/barcode_match.h"

#include <QSet>

namespace ravelin {

namespace {

bool equalsLowered(const std::optional<QString>& stored, const QString& needle)
{
    return stored && stored->toLower() == needle;
}

} // namespace

VariantChoices matchBarcode(const QString& code, const Catalogue& products)
{
    const QString needle = code.trimmed().toLower();
    VariantChoices found;
    // Without this, an empty needle would equal a barcode or SKU stored as an empty string.
    if (needle.isEmpty())
        return found;
    QSet<QString> taken;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            if (!equalsLowered(variant.barcode, needle) && !equalsLowered(variant.sku, needle))
                continue;
            // The id decides, so the first product holding the variant supplies the choice.
            if (taken.contains(variant.id))
                continue;
            taken.insert(variant.id);
            found.append({product, variant});
        }
    }
    return found;
}

} // namespace ravelin
