/*
 * The review step lets someone adjust invoice lines before they are committed, and these tests pin
 * its rules. Typed text is parsed into prices and pack sizes, and picks, pack corrections and
 * select-all change an InvoiceLine in place, setting its overrides and its two update ticks. Other
 * helpers only read the lines, to show cost changes, the plan line and the quantities still to
 * confirm. A common thread is that storing a price and ticking it for update are separate
 * decisions.
 */
#include "utils/purchasing/invoice_review.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// By default the row has no pack size and a price of 0, so a test sees a reference cost only if it
// sets one.
SupplierProduct reviewMatch(std::optional<qint64> pack = std::nullopt, double price = 0)
{
    SupplierProduct row;
    row.id = QStringLiteral("row1");
    row.shopifyVariantId = QStringLiteral("v1");
    row.packSize = pack;
    row.price = price;
    return row;
}

// The order holds copies of one line because only their number matters: it appears in the label.
// The status is set afterwards, as create is not given one.
SupplierOrder reviewOrder(const QString& supplier, SupplierOrderStatus status, QDateTime made, int lines)
{
    SupplierOrder order = SupplierOrder::create(
        QList<SupplierOrderLine>(lines, SupplierOrderLine{std::nullopt, "v", "Gin", std::nullopt, std::nullopt, 1, 10, 6}),
        supplier, made);
    order.status = status;
    return order;
}

TEST(InvoiceReview, OffersOnlyTheSuppliersSentOrdersNewestFirst)
{
    const QDateTime morning(QDate(2024, 3, 7), QTime(9, 0));
    // Two orders qualify, made at 9:00 with 12 lines and at 10:00 with 1 line. They are listed
    // oldest first, so the expected result shows the sorting. A partly received order is not
    // offered.
    const QList<SupplierOrder> orders = {reviewOrder("s1", SupplierOrderStatus::sent, morning, 12),
        reviewOrder("s1", SupplierOrderStatus::sent, morning.addSecs(3600), 1),
        reviewOrder("s2", SupplierOrderStatus::sent, morning, 3), reviewOrder("s1", SupplierOrderStatus::draft, morning, 2),
        reviewOrder("s1", SupplierOrderStatus::received, morning, 2), reviewOrder("s1", SupplierOrderStatus::partial, morning, 2)};
    const QList<SupplierOrder> offered = offeredPurchaseOrders(orders, "s1");
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(purchaseOrderLabel(offered[0]), "2024-03-07 \u2014 1 lines");
    EXPECT_EQ(purchaseOrderLabel(offered[1]), "2024-03-07 \u2014 12 lines");
    EXPECT_TRUE(offeredPurchaseOrders({orders[2]}, "s1").isEmpty());
}

TEST(InvoiceReview, TypedPricesAndPackSizesTakeOnlyPlainPositiveNumbers)
{
    struct Row {
        const char* text;
        std::optional<double> price;
        std::optional<qint64> pack;
    };
    const Row rows[] = {{"12.5", 12.5, std::nullopt}, {"12", 12, 12}, {" 7 ", 7, 7}, {".5", 0.5, std::nullopt},
        {"0", std::nullopt, std::nullopt}, {"0.00", std::nullopt, std::nullopt}, {"abc", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt}, {"nan", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt}, {"-4", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"10.129", 10.13, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(readTypedPrice(QString::fromUtf8(row.text)), row.price);
        EXPECT_EQ(readTypedPackSize(QString::fromUtf8(row.text)), row.pack);
    }
}

TEST(InvoiceReview, RoundingModeFromTheSetting)
{
    EXPECT_EQ(invoiceRoundMode("none"), pricing::RoundMode::none);
    EXPECT_EQ(invoiceRoundMode("p25"), pricing::RoundMode::p25);
    EXPECT_EQ(invoiceRoundMode("p1"), pricing::RoundMode::p1);
    // An empty or unknown setting falls back to p50, so a bad value still gives a usable rounding.
    EXPECT_EQ(invoiceRoundMode(""), pricing::RoundMode::p50);
    EXPECT_EQ(invoiceRoundMode("weekly"), pricing::RoundMode::p50);
}

TEST(InvoiceReview, PickedSellPricesTickOnlyRisesAndSmallRisesWhenTheyApply)
{
    struct Row {
        const char* name;
        std::optional<double> current;
        double picked;
        bool applySmall;
        double stored;
        bool ticked;
    };
    // The picked price is stored in all six rows; only the tick varies. 10.00 to 10.20 is a small
    // rise and needs applySmall, 12.00 ticks without it, and a fall or an equal price does not
    // tick even with it. With no current price there is nothing to compare, so the pick is ticked.
    const Row rows[] = {{"small rise ignored", 10.00, 10.20, false, 10.20, false},
        {"small rise applied", 10.00, 10.20, true, 10.20, true}, {"fall", 10.00, 9.50, true, 9.50, false},
        {"no change", 10.00, 10.00, true, 10.00, false}, {"big rise", 10.00, 12.00, false, 12.00, true},
        {"no current price", std::nullopt, 9.50, false, 9.50, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InvoiceLine line{.productName = "Gin", .currentSellPrice = row.current};
        pickSellPrice(line, row.picked, pricing::RoundMode::none, row.applySmall);
        EXPECT_EQ(line.overrideSellPrice, row.stored);
        EXPECT_EQ(line.updateSellPrice, row.ticked);
    }
    InvoiceLine line{.productName = "Gin", .currentSellPrice = 30.0};
    pickSellPrice(line, 30.4, pricing::RoundMode::p50, false);
    EXPECT_EQ(line.overrideSellPrice, 30.5) << "every pick is rounded";
    // Clearing has to drop the tick together with the price, or the line would stay marked for an
    // update nobody chose.
    clearSellOverride(line);
    EXPECT_FALSE(line.overrideSellPrice);
    EXPECT_FALSE(line.updateSellPrice);
}

TEST(InvoiceReview, TheRrpChipIsRoundedWhenPickedAndThenNoLongerMarked)
{
    InvoiceLine line{.productName = "Gin", .catalogueMatch = reviewMatch(), .invoicePerBottleCost = 20,
        .referencePerBottleCost = 18, .currentSellPrice = 32, .effectiveRrp = 34.99};
    const QList<SellChip> chips = sellChips(line, pricing::RoundMode::p50);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2].label(), "RRP \u00a334.99");
    // The chip offers 34.99, but p50 rounding stores 35.00. The override then no longer equals the
    // chip's amount, and the chip is not shown as the one picked.
    pickSellPrice(line, chips[2].amount, pricing::RoundMode::p50, false);
    EXPECT_EQ(line.overrideSellPrice, 35.0);
    for (const SellChip& chip : sellChips(line, pricing::RoundMode::p50))
        EXPECT_FALSE(chip.name == "RRP" && chip.marked);
    pickSellPrice(line, chips[1].amount, pricing::RoundMode::p50, false);
    EXPECT_TRUE(sellChips(line, pricing::RoundMode::p50)[1].marked) << "the 30% chip picked";
}

TEST(InvoiceReview, CorrectingAPackSizeHalvesTheCostAndWorksOutBothTicks)
{
    InvoiceLine line{.productName = "Gin", .casePrice = 120, .packSize = 6, .unitOfIssue = "Cases",
        .catalogueMatch = reviewMatch(6), .invoicePerBottleCost = 20, .referencePerBottleCost = 10,
        .currentSellPrice = 20};
    // 120 / 12 is 10.00 a bottle, level with the reference, so there is no cost to update and no
    // reason to raise the sell price.
    correctPackSize(line, 12);
    EXPECT_EQ(line.effectivePerBottleCost(), 10.0);
    EXPECT_FALSE(line.updateCostPrice) << "10 a bottle is the reference cost";
    EXPECT_FALSE(line.updateSellPrice);
    // The ticks are worked out afresh on each correction: 120 / 4 is 30.00, above the reference of
    // 10, so both ticks come on after the previous correction left them off.
    correctPackSize(line, 4);
    EXPECT_EQ(line.effectivePerBottleCost(), 30.0);
    EXPECT_TRUE(line.updateCostPrice);
    EXPECT_TRUE(line.updateSellPrice);
    // Passing no value removes the correction, and the pack size read from the invoice, 6, applies
    // again.
    correctPackSize(line, std::nullopt);
    EXPECT_EQ(line.effectivePackSize(), 6);
}

TEST(InvoiceReview, SelectAllLeavesFlaggedLinesAndKeepsAnOverride)
{
    InvoiceLine changed{.productName = "Gin", .casePrice = 60, .catalogueMatch = reviewMatch(), .referenceCaseCost = 50,
        .currentSellPrice = 20, .proposedSellPrice = 24.2};
    // Both copies are taken before anything is selected, so the three lines differ only in the
    // flag and the override.
    InvoiceLine flagged = changed;
    flagged.costChangeFlagged = true;
    InvoiceLine overridden = changed;
    overridden.overrideSellPrice = 19.99;
    selectAllReview(changed, pricing::RoundMode::p50, false);
    selectAllReview(flagged, pricing::RoundMode::p50, false);
    selectAllReview(overridden, pricing::RoundMode::p50, false);
    EXPECT_TRUE(changed.updateCostPrice);
    // The proposal of 24.20 is stored as an override after rounding to the nearest 0.50.
    EXPECT_EQ(changed.overrideSellPrice, 24.0);
    EXPECT_TRUE(changed.updateSellPrice);
    EXPECT_FALSE(flagged.updateCostPrice);
    EXPECT_FALSE(flagged.overrideSellPrice);
    EXPECT_EQ(overridden.overrideSellPrice, 19.99);
    // Select-all ticks a price someone typed even though 19.99 is below the current 20.00, where
    // pickSellPrice would leave a fall unticked.
    EXPECT_TRUE(overridden.updateSellPrice);
}

TEST(InvoiceReview, CostCellsAndTheChangeInPercent)
{
    InvoiceLine fresh{.productName = "Gin", .casePrice = 12, .catalogueMatch = reviewMatch(std::nullopt, 0)};
    EXPECT_EQ(reviewOldCost(fresh), 0.0);
    // With an old cost of 0 a percentage would mean dividing by zero, so a dash is shown.
    EXPECT_EQ(reviewDeltaText(fresh), "\u2014");
    InvoiceLine fall{.productName = "Gin", .casePrice = 45, .catalogueMatch = reviewMatch(), .referenceCaseCost = 50};
    // (45 - 50) / 50 is -10.0 %. With the override of 55 below, the new cost is 55 and the change
    // 10.0, written without a plus sign.
    EXPECT_EQ(reviewDeltaText(fall), "-10.0");
    fall.overrideCostPrice = 55;
    EXPECT_EQ(reviewNewCost(fall), 55);
    EXPECT_EQ(reviewDeltaText(fall), "10.0");
}

TEST(InvoiceReview, PlanLineAndTheLinesToCreate)
{
    InvoiceLine priced{.productName = "Gin", .catalogueMatch = reviewMatch()};
    priced.updateCostPrice = true;
    priced.receiveStock = true;
    InvoiceLine stocked{.productName = "Rum", .catalogueMatch = reviewMatch()};
    stocked.receiveStock = true;
    // A line can count twice: the first one adds to both the price updates and the stock lines,
    // giving 1 and 3.
    EXPECT_EQ(commitPlanLine({priced, stocked, stocked}, {}), "1 price update \u00b7 3 stock lines");
    const InvoiceLine unknownA{.productName = "Mezcal"};
    const InvoiceLine unknownB{.productName = "Pisco"};
    // Mezcal has no entry in the map and so counts as ticked, while Pisco is unticked and is
    // counted as skipped. The parts about new products were left out above, where every line had a
    // match.
    EXPECT_EQ(commitPlanLine({unknownA, unknownB}, {{"Pisco", false}}), "0 price updates \u00b7 0 stock lines \u00b7 1 new product \u00b7 1 skipped");
    EXPECT_EQ(productsToCreateText(2, "Speyside"), "2 products will be created and stocked for Speyside.");
    EXPECT_EQ(productsToCreateText(1, ""), "1 product will be created and stocked for .");
    EXPECT_TRUE(addToCatalogueTick({}, "Mezcal"));
}

TEST(InvoiceReview, UnconfirmedQuantitiesNameEightAndCountTheRest)
{
    QList<InvoiceLine> lines;
    // Nine lines are one more than the eight that are named, so Gin 0 to Gin 7 are listed and Gin
    // 8 is only counted.
    for (int i = 0; i < 9; ++i) {
        InvoiceLine line{.productName = QStringLiteral("Gin %1").arg(i)};
        line.qtyNeedsReview = true;
        lines.append(line);
    }
    const QString text = unconfirmedQuantitiesText(lines);
    EXPECT_TRUE(text.startsWith("9 lines still need a quantity confirmed"));
    EXPECT_TRUE(text.contains("\u2022 Gin 7"));
    EXPECT_FALSE(text.contains("Gin 8"));
    EXPECT_TRUE(text.endsWith("\n\u2026and 1 more"));
    // This line keeps qtyNeedsReview set while the others are cleared, so the result rests on it
    // alone: having an override settles the quantity, whatever its value.
    lines[0].overrideQty = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i].qtyNeedsReview = false;
    EXPECT_TRUE(unconfirmedQuantitiesText(lines).isEmpty()) << "0 is a confirmed quantity";
}

} // namespace
