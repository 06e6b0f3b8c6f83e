/*
 * Works out the bottles, costs and selling prices that follow from one invoice line, and makes
 * changed copies of it. The pack size in force feeds the bottle count, while the effective bottle
 * cost feeds the billed value of singles and both margin prices. Nothing is cached, so each result
 * follows the line's fields as they stand at the call. An empty optional means the figure cannot
 * be worked out from what is known.
 */
#include "models/purchasing/invoice_line.h"

#include "utils/pricing/pricing_rules.h"

#include <cmath>

namespace ravelin {

namespace {

// Costs closer than this are the same cost.
constexpr double kCostTolerance = 0.001;
constexpr double kFlatMargin = 0.30;

// An absent value can never clear a field this way; copyWith has clearCatalogueMatch and
// replaceFigures for that.
template <typename T>
void keepOrReplace(std::optional<T>& field, const std::optional<T>& given)
{
    if (given)
        field = given;
}

} // namespace

InvoiceLine InvoiceLine::copyWith(const Flags& flags, const Changes& changes) const
{
    InvoiceLine copy = *this;
    keepOrReplace(copy.catalogueMatch, changes.catalogueMatch);
    // Comes after the match is set, so that clearing wins when both are given.
    if (changes.clearCatalogueMatch)
        copy.catalogueMatch.reset();
    if (changes.replaceFigures) {
        // Plain assignment carries absent values over too, which is what empties the old figures.
        copy.referenceCaseCost = changes.referenceCaseCost;
        copy.invoicePerBottleCost = changes.invoicePerBottleCost;
        copy.referencePerBottleCost = changes.referencePerBottleCost;
        copy.currentSellPrice = changes.currentSellPrice;
        copy.proposedSellPrice = changes.proposedSellPrice;
        copy.effectiveRrp = changes.effectiveRrp;
    } else {
        keepOrReplace(copy.referenceCaseCost, changes.referenceCaseCost);
        keepOrReplace(copy.invoicePerBottleCost, changes.invoicePerBottleCost);
        keepOrReplace(copy.referencePerBottleCost, changes.referencePerBottleCost);
        keepOrReplace(copy.currentSellPrice, changes.currentSellPrice);
        keepOrReplace(copy.proposedSellPrice, changes.proposedSellPrice);
        keepOrReplace(copy.effectiveRrp, changes.effectiveRrp);
    }
    copy.sellPriceExceedsRrp = changes.sellPriceExceedsRrp.value_or(sellPriceExceedsRrp);
    copy.proposedExceedsRrp = changes.proposedExceedsRrp.value_or(proposedExceedsRrp);
    // Set without a fallback: default Flags turn all four off in the copy.
    copy.costChangeFlagged = flags.costChangeFlagged;
    copy.receiveStock = flags.receiveStock;
    copy.updateCostPrice = flags.updateCostPrice;
    copy.updateSellPrice = flags.updateSellPrice;
    return copy;
}

bool InvoiceLine::billedByCase() const
{
    return unitOfIssue && unitOfIssue->startsWith(QLatin1String("case"), Qt::CaseInsensitive);
}

qint64 InvoiceLine::effectivePackSize() const
{
    // With a correction of 6, a match of 12 and a row read as 24, the result is 6.
    if (packSizeOverride)
        return *packSizeOverride;
    if (catalogueMatch && catalogueMatch->packSize)
        return *catalogueMatch->packSize;
    return packSize.value_or(1);
}

qint64 InvoiceLine::totalBottlesReceived() const
{
    if (qtyIsSingles)
        return overrideQty.value_or(singlesQty);
    // Two cases of 6 give 12 bottles. A confirmed quantity of 0 is a value like any other and
    // gives 0.
    return overrideQty.value_or(caseQty) * effectivePackSize();
}

double InvoiceLine::billedValue() const
{
    if (qtyIsSingles)
        return overrideCostPrice.value_or(effectivePerBottleCost().value_or(casePrice)) * double(overrideQty.value_or(singlesQty));
    return casePrice * double(overrideQty.value_or(caseQty));
}

std::optional<double> InvoiceLine::effectivePerBottleCost() const
{
    // Without a unit of issue it is not known whether casePrice is for a case or a bottle, so a
    // correction cannot be applied.
    if (!packSizeOverride || !unitOfIssue)
        return invoicePerBottleCost;
    // The price is already that of one bottle, so dividing it would be wrong.
    if (!billedByCase())
        return casePrice;
    // Keeps the division below from a zero or negative pack size. A case at 72 corrected to 6
    // bottles costs 12 each.
    if (*packSizeOverride < 1)
        return std::nullopt;
    return casePrice / double(*packSizeOverride);
}

std::optional<double> InvoiceLine::marginPreservingSell() const
{
    const std::optional<double> cost = effectivePerBottleCost();
    if (!cost || !currentSellPrice)
        return std::nullopt;
    // With no reference cost, the present cost stands in as the old one, so the rule sees no cost
    // change.
    return pricing::sellPreservingMargin(*currentSellPrice, referencePerBottleCost.value_or(*cost), *cost);
}

std::optional<double> InvoiceLine::thirtyPctMarginSell() const
{
    const std::optional<double> cost = effectivePerBottleCost();
    if (!cost)
        return std::nullopt;
    return pricing::sellForMarginPct(*cost, kFlatMargin);
}

std::optional<double> InvoiceLine::effectiveProposedSellPrice() const
{
    if (const std::optional<double> keeping = marginPreservingSell())
        return keeping;
    // Reached when the bottle cost or the current price is unknown; the result may still be empty.
    return proposedSellPrice ? proposedSellPrice : currentSellPrice;
}

bool InvoiceLine::hasPriceChange() const
{
    // Bottle costs of 10.00 and 10.0005 count as equal, 10.00 and 10.01 as a change. Once both are
    // known, the case cost is not looked at.
    if (invoicePerBottleCost && referencePerBottleCost)
        return std::abs(*invoicePerBottleCost - *referencePerBottleCost) > kCostTolerance;
    if (referenceCaseCost)
        return std::abs(casePrice - *referenceCaseCost) > kCostTolerance;
    return false;
}

} // namespace ravelin
