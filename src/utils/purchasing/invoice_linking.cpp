/*
 * Works out what changes on an invoice line once it is tied to a shop variant, and helps the user
 * find that variant. The two maps are built from the catalogue first and passed to
 * linkedInvoiceLine, which compares the invoice's cost with the shop's and returns a changed copy
 * of the line. The search and the variant order serve the choice that comes before linking.
 */
#include "utils/purchasing/invoice_linking.h"

#include "utils/purchasing/invoice_rows.h"

#include <cmath>

namespace ravelin {

namespace {

// Costs no further apart than this count as equal, so the remainder left by dividing a case price
// by its pack size does not read as a change.
constexpr double kLinkCostTolerance = 0.001;
constexpr double kLinkLargeChange = 0.5;

// The change is measured against the reference, up or down. With a reference of 10, a cost of 15
// is exactly half off and passes, while 15.10 or 4.90 is large. A reference of 0 or less is not
// large, which also keeps the division from being by zero.
bool linkLargeChange(double cost, double reference)
{
    return reference > 0 && std::abs(cost - reference) / reference > kLinkLargeChange;
}

} // namespace

QHash<QString, double> variantPriceMap(const Catalogue& products)
{
    QHash<QString, double> prices;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            bool ok = false;
            const double price = variant.price.toDouble(&ok);
            // A price that cannot be read still gets an entry, so linkedInvoiceLine sees a current
            // price of 0 there and not a missing one.
            prices.insert(variant.id, ok ? price : 0);
        }
    }
    return prices;
}

QHash<QString, double> variantCostMap(const Catalogue& products)
{
    QHash<QString, double> costs;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            // A variant without a cost gets no entry; linkedInvoiceLine takes that absence as the
            // sign to fall back on the catalogue row's price.
            if (variant.unitCost)
                costs.insert(variant.id, *variant.unitCost);
        }
    }
    return costs;
}

InvoiceLine linkedInvoiceLine(const InvoiceLine& line, const SupplierProduct& row, const QHash<QString, double>& prices,
    const QHash<QString, double>& costs)
{
    const QString variantId = row.shopifyVariantId.value_or(QString());
    std::optional<double> currentSell;
    if (const auto found = prices.constFind(variantId); found != prices.cend())
        currentSell = *found;
    std::optional<double> unitCost;
    if (const auto found = costs.constFind(variantId); found != costs.cend())
        unitCost = *found;
    // The row's pack size wins over the line's, and 1 stands in when both are missing. The shop's
    // cost is for one unit, so it is scaled up to a case: 12.50 with a pack of 6 gives a reference
    // of 75.
    const qint64 pack = row.packSize.value_or(line.packSize.value_or(1));
    const double referenceCase = unitCost && pack >= 1 ? *unitCost * double(pack) : row.price;

    InvoiceLine::Changes changes{.catalogueMatch = row, .replaceFigures = true};
    changes.referenceCaseCost = referenceCase;
    bool costChanged = false;
    bool flagged = false;
    // A line without a unit of issue is compared case against case. The other branch compares
    // bottle against bottle.
    if (!line.unitOfIssue) {
        costChanged = std::abs(line.casePrice - referenceCase) > kLinkCostTolerance;
        flagged = costChanged && linkLargeChange(line.casePrice, referenceCase);
        if (currentSell && costChanged)
            changes.proposedSellPrice = proposeSellPrice(pack, *currentSell, referenceCase, line.casePrice);
    } else {
        const bool byCase = line.billedByCase();
        std::optional<double> invoiceBottle;
        // When the line is not billed by the case, casePrice is already the price of one bottle.
        // Otherwise it is divided: 72 for a pack of 6 gives 12. A pack below 1 leaves the cost
        // absent, and the line then counts as unchanged.
        if (!byCase)
            invoiceBottle = line.casePrice;
        else if (pack >= 1)
            invoiceBottle = line.casePrice / double(pack);
        std::optional<double> referenceBottle = unitCost;
        if (!referenceBottle && pack >= 1)
            referenceBottle = row.price / double(pack);
        costChanged = invoiceBottle && referenceBottle && std::abs(*invoiceBottle - *referenceBottle) > kLinkCostTolerance;
        const bool noPack = !line.packSize && !row.packSize && byCase;
        flagged = costChanged && (linkLargeChange(*invoiceBottle, *referenceBottle) || noPack);
        changes.invoicePerBottleCost = invoiceBottle;
        changes.referencePerBottleCost = referenceBottle;
        // Both bottle costs can be read here because costChanged is true only when both exist. The
        // pack is 1 since they are already per bottle.
        if (currentSell && costChanged)
            changes.proposedSellPrice = proposeSellPrice(1, *currentSell, *referenceBottle, *invoiceBottle);
    }
    changes.currentSellPrice = currentSell;
    changes.effectiveRrp = line.invoiceRrp ? line.invoiceRrp : row.rrp;
    changes.sellPriceExceedsRrp = currentSell && changes.effectiveRrp && *currentSell > *changes.effectiveRrp;
    changes.proposedExceedsRrp
        = changes.proposedSellPrice && changes.effectiveRrp && *changes.proposedSellPrice > *changes.effectiveRrp;
    // A flagged change leaves both updates unticked. An unchanged cost does so too, as a selling
    // price is proposed only when the cost changed.
    const InvoiceLine::Flags flags{.costChangeFlagged = flagged,
        .receiveStock = true,
        .updateCostPrice = costChanged && !flagged,
        .updateSellPrice = changes.proposedSellPrice.has_value() && !flagged};
    return line.copyWith(flags, changes);
}

ProductLinkSearch::ProductLinkSearch(Catalogue products) : products_(std::move(products))
{
    // Title i in lowered_ belongs to product i in products_; search relies on the two lists
    // staying in step.
    lowered_.reserve(products_.size());
    for (const ProductRecord& product : products_)
        lowered_.append(product->title.toLower());
}

QList<ProductRecord> ProductLinkSearch::search(const QString& text) const
{
    if (text.size() < kShortestQuery)
        return {};
    const QString needle = text.toLower();
    QList<ProductRecord> found;
    for (qsizetype i = 0; i < lowered_.size() && found.size() < kMostResults; ++i) {
        if (lowered_.at(i).contains(needle))
            found.append(products_.at(i));
    }
    return found;
}

// Returns positions, not variants, so the caller can still index the product. With titles "70cl",
// "5cl" and "70CL gift" and a unit size of "70cl" the order is 0, 2, 1; without a unit size it is
// unchanged.
QList<qsizetype> linkVariantOrder(const ShopifyProduct& product, const std::optional<QString>& unitSize)
{
    QList<qsizetype> first;
    QList<qsizetype> rest;
    for (qsizetype i = 0; i < product.variants.size(); ++i) {
        const bool holds = unitSize && !unitSize->isEmpty()
            && product.variants.at(i).title.contains(*unitSize, Qt::CaseInsensitive);
        (holds ? first : rest).append(i);
    }
    return first + rest;
}

} // namespace ravelin
