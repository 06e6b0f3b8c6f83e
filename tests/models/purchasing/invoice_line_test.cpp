/*
 * Checks the arithmetic and copying rules of one invoice line: bottles received, cost per bottle,
 * proposed sell prices, price changes, and what copyWith keeps. Most tests start from a line with
 * only a name and a case count, then set the few fields that decide the result. Corrections typed
 * in by the user take part in quantities and costs but not in the price comparison. Tables of
 * cases name themselves in the failure text, as the inputs differ in only a field or two.
 */
#include "models/purchasing/invoice_line.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// Leaves unit of issue, pack sizes and costs unset, so a test sees only the fallbacks it asks for.
InvoiceLine caseLine(qint64 cases)
{
    InvoiceLine line;
    line.productName = QStringLiteral("Kestrel Gin");
    line.caseQty = cases;
    return line;
}

// An empty pack stands for a catalogue match that does not know its pack size, which is different
// from having no match.
SupplierProduct matchWithPack(std::optional<qint64> pack)
{
    SupplierProduct row;
    row.id = QStringLiteral("row-1");
    row.packSize = pack;
    row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/1");
    return row;
}

// set changes a fresh line of 3 cases, so a row lists only what differs from that.
struct BottlesCase {
    const char* what;
    std::function<void(InvoiceLine&)> set;
    qint64 bottles;
};

TEST(InvoiceLine, BottlesReceivedCountTheConfirmedQuantityInTheLinesOwnUnit)
{
    // Pack size is taken from the user's correction, then the match, then the row, and counts as 1
    // when none has it. With 3 cases, a match pack of 6 gives 18 even though the row says 12;
    // without a match pack the row's 12 gives 36.
    const QList<BottlesCase> cases{
        {"3 cases, no pack anywhere", [](InvoiceLine&) {}, 3},
        {"pack corrected to 6", [](InvoiceLine& l) { l.packSizeOverride = 6; }, 18},
        {"2 cases confirmed, pack 6", [](InvoiceLine& l) { l.packSizeOverride = 6; l.overrideQty = 2; }, 12},
        {"the match's pack before the row's", [](InvoiceLine& l) { l.packSize = 12; l.catalogueMatch = matchWithPack(6); }, 18},
        {"the row's pack without a match pack", [](InvoiceLine& l) { l.packSize = 12; l.catalogueMatch = matchWithPack(std::nullopt); }, 36},
        {"5 singles confirmed as 4, pack ignored",
            [](InvoiceLine& l) {
                // For singles the quantity is already in bottles: the confirmed 4 replaces 5 and
                // is not multiplied by the pack of 6.
                l.caseQty = 0;
                l.qtyIsSingles = true;
                l.singlesQty = 5;
                l.overrideQty = 4;
                l.packSizeOverride = 6;
            },
            4},
    };
    for (const BottlesCase& c : cases) {
        InvoiceLine line = caseLine(3);
        c.set(line);
        EXPECT_EQ(line.totalBottlesReceived(), c.bottles) << c.what;
    }
}

TEST(InvoiceLine, PerBottleCostFollowsThePackCorrectionOnlyForLinesWithAUnitOfIssue)
{
    // No unit of issue: the correction changes nothing, so neither margin price exists
    // and the proposal falls back to the proposed, then the current price.
    InvoiceLine plain = caseLine(1);
    plain.casePrice = 60;
    plain.packSizeOverride = 6;
    plain.currentSellPrice = 30;
    EXPECT_EQ(plain.effectivePerBottleCost(), std::nullopt);
    EXPECT_EQ(plain.marginPreservingSell(), std::nullopt);
    EXPECT_EQ(plain.thirtyPctMarginSell(), std::nullopt);
    EXPECT_EQ(plain.effectiveProposedSellPrice(), 30);
    // A proposed price on the line goes before the current price of 30.
    plain.proposedSellPrice = 32.5;
    EXPECT_EQ(plain.effectiveProposedSellPrice(), 32.5);

    InvoiceLine cased = caseLine(1);
    cased.unitOfIssue = QStringLiteral("CASES");
    cased.casePrice = 60;
    cased.invoicePerBottleCost = 10;
    EXPECT_EQ(cased.effectivePerBottleCost(), 10) << "without a correction the invoice figure stands";
    // A correction replaces the invoice figure with case price over pack, so 60 over 12 gives 5.
    cased.packSizeOverride = 12;
    EXPECT_EQ(cased.effectivePerBottleCost(), 5);
    cased.packSizeOverride = 0;
    // A pack of 0 gives no cost; it neither divides by zero nor falls back to the invoice's 10.
    EXPECT_EQ(cased.effectivePerBottleCost(), std::nullopt) << "60.00 over a pack of 0";

    InvoiceLine single = caseLine(1);
    single.unitOfIssue = QStringLiteral("Singles");
    single.casePrice = 21;
    // Set to show it has no effect: on a line of singles the case price of 21 is already the price
    // of one bottle.
    single.packSizeOverride = 6;
    EXPECT_EQ(single.effectivePerBottleCost(), 21);
    // The net price for a 30% margin is cost over 0.7, and 1.2 turns it into the sell price: 21
    // gives 36.
    EXPECT_NEAR(*single.thirtyPctMarginSell(), 21 * 1.2 / 0.7, 1e-9);
}

TEST(InvoiceLine, MarginPreservingPriceKeepsTheCurrentMarginOrFallsBackToThirtyPercent)
{
    InvoiceLine line = caseLine(1);
    line.unitOfIssue = QStringLiteral("Cases");
    line.invoicePerBottleCost = 12;
    line.referencePerBottleCost = 10;
    line.currentSellPrice = 24; // net 20, margin 0.5 on 10
    // Keeping half of the net price as margin on the new cost of 12 needs 24 net, or 28.80 to the
    // customer.
    EXPECT_NEAR(*line.marginPreservingSell(), 12 * 1.2 / 0.5, 1e-9);
    // Once a margin price exists it is proposed ahead of the current price.
    EXPECT_EQ(line.effectiveProposedSellPrice(), line.marginPreservingSell());

    // A current price of 0 has no margin to keep, so 30% is used: about 20.57.
    line.currentSellPrice = 0;
    EXPECT_NEAR(*line.marginPreservingSell(), 12 * 1.2 / 0.7, 1e-9);

    line.currentSellPrice = 24;
    line.referencePerBottleCost.reset();
    // With 12 as both old and new cost the margin is 0.4, and the result comes back to the current
    // price of 24.
    EXPECT_NEAR(*line.marginPreservingSell(), 12 * 1.2 / (1 - (20.0 - 12) / 20), 1e-9)
        << "without a reference the new cost is the old one too";
}

// An empty value means that figure is missing from the invoice or the reference, which decides
// whether bottles or cases are compared.
struct ChangeCase {
    const char* what;
    std::optional<double> invoiceBottle, referenceBottle;
    double casePrice;
    std::optional<double> referenceCase;
    bool changed;
};

TEST(InvoiceLine, PriceChangeComparesPerBottleBeforePerCase)
{
    // Tiny differences are ignored: 0.0005 is no change, 0.002 is. Bottle costs decide when both
    // sides have one, even with cases at 66 against 60. If either side lacks one, as in the fifth
    // row, the case costs are compared.
    const QList<ChangeCase> cases{
        {"10.0005 against 10.0000", 10.0005, 10.0, 0, std::nullopt, false},
        {"10.002 against 10.000", 10.002, 10.0, 0, std::nullopt, true},
        {"equal bottles, cases differing", 10.0, 10.0, 66, 60.0, false},
        {"cases alone, 60.0005 against 60", std::nullopt, std::nullopt, 60.0005, 60.0, false},
        {"cases alone, 61 against 60", std::nullopt, 10.0, 61, 60.0, true},
        {"nothing to compare with", std::nullopt, std::nullopt, 61, std::nullopt, false},
    };
    for (const ChangeCase& c : cases) {
        InvoiceLine line = caseLine(1);
        line.invoicePerBottleCost = c.invoiceBottle;
        line.referencePerBottleCost = c.referenceBottle;
        line.casePrice = c.casePrice;
        line.referenceCaseCost = c.referenceCase;
        EXPECT_EQ(line.hasPriceChange(), c.changed) << c.what;
    }
    InvoiceLine corrected = caseLine(1);
    corrected.unitOfIssue = QStringLiteral("Cases");
    corrected.casePrice = 60;
    corrected.invoicePerBottleCost = 10;
    corrected.referencePerBottleCost = 10;
    // The corrected cost would be 60 over 12, or 5, against a reference of 10. The comparison
    // stays with the invoice's own 10, so nothing has changed.
    corrected.packSizeOverride = 12;
    EXPECT_FALSE(corrected.hasPriceChange()) << "a pack correction does not make a change";
}

TEST(InvoiceLine, ACopyAlwaysSetsItsFourChoicesAndKeepsWhatTheInvoiceSaid)
{
    InvoiceLine line = caseLine(2);
    line.supplierCode = QStringLiteral("KG1");
    line.catalogueMatch = matchWithPack(6);
    line.currentSellPrice = 30;
    line.sellPriceExceedsRrp = true;
    line.costChangeFlagged = true;
    line.updateCostPrice = true;
    line.receiveStock = true;
    line.overrideCostPrice = 9.5;
    line.packSizeOverride = 12;
    line.overrideQty = 3;

    // Fields not named in the braces take their defaults. That is why the cost flag and the cost
    // update, both true on the original, are false on the copy, while the overrides carry over.
    const InvoiceLine relinked = line.copyWith({.receiveStock = true},
        {.catalogueMatch = matchWithPack(12), .currentSellPrice = 28, .proposedExceedsRrp = true});
    EXPECT_EQ(relinked.catalogueMatch->packSize, 12);
    EXPECT_EQ(relinked.currentSellPrice, 28);
    EXPECT_TRUE(relinked.sellPriceExceedsRrp) << "an absent value keeps the old one";
    EXPECT_TRUE(relinked.proposedExceedsRrp);
    EXPECT_FALSE(relinked.costChangeFlagged);
    EXPECT_FALSE(relinked.updateCostPrice);
    EXPECT_TRUE(relinked.receiveStock);
    EXPECT_EQ(relinked.overrideCostPrice, 9.5);
    EXPECT_EQ(relinked.packSizeOverride, 12);
    EXPECT_EQ(relinked.overrideQty, 3);
    EXPECT_EQ(relinked.supplierCode, "KG1");

    // A new match is passed along with the clear flag to show that clearing wins.
    const InvoiceLine cleared = line.copyWith({}, {.catalogueMatch = matchWithPack(6), .clearCatalogueMatch = true});
    EXPECT_EQ(cleared.catalogueMatch, std::nullopt);
    EXPECT_EQ(cleared.currentSellPrice, 30) << "the old match's figures stay on the copy";
    EXPECT_FALSE(cleared.receiveStock);
}

} // namespace
