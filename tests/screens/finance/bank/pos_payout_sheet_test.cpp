/*
 * Tests the sheet that pairs pending settlement days with bank credits, on one device and on two
 * sharing the same cloud data. Data is stored first, each device loads it, and the sheet then
 * builds a tile per pending day with its candidate credits. Linking writes to both the ledger line
 * and the settlement, after which the day leaves the sheet and the credit leaves the other tiles.
 * The tests with two devices check that a link made on one reaches the other, and that a clash
 * leaves one complete link.
 */
#include "screens/finance/bank/bank_sheets_fixture.h"
#include "screens/finance/bank/pos_payout_reconcile_sheet.h"
#include "screens/finance/bank/settlement_match_tile.h"
#include "widgets/busy_button.h"

#include <QPointer>

using namespace ravelin;
using namespace ravelin::payables;
using test::await;
using test::processUntil;

namespace {

class PosPayoutSheetTest : public test::BankSheetsFixture {
protected:
    // Either pointer may be null, which delete accepts. QPointer also clears itself if a sheet has
    // already been destroyed, so nothing is deleted twice.
    void closeSheets() override
    {
        delete sheetA;
        delete sheetB;
    }
    // The device's sheet, once it lists the pending settlements.
    PosPayoutReconcileSheet* open(test::SecondDevice& slot, QWidget& over, qsizetype settlements)
    {
        // The settlements must have arrived before the sheet is built, as the tests read its tiles
        // straight away. The check is an EXPECT because an ASSERT can only be used in a function
        // returning void.
        load(slot);
        EXPECT_TRUE(processUntil([&] { return pending(slot) == settlements; }));
        auto* sheet = new PosPayoutReconcileSheet(slot.container(), &over);
        sheet->show();
        return sheet;
    }

    QPointer<PosPayoutReconcileSheet> sheetA;
    QPointer<PosPayoutReconcileSheet> sheetB;
};

TEST_F(PosPayoutSheetTest, EachPendingDayOffersItsThreeClosestCreditsAndLinkingTakesItAndItsCreditAway)
{
    // Settlement amounts are in pence and ledger amounts in pounds: 25000 matches a credit of
    // 250.00, and the fee of 123 shows as £1.23.
    putSettlement("2025-06-01", 25000, 1, 123, QDateTime(QDate(2025, 6, 3), QTime(9, 0)));
    putSettlement("2025-05-31", 10000, 0);
    putSettlement("2025-05-30", 5000, 4);
    // The reconciled day and the open day should both be left out, so three of the five are
    // pending.
    putSettlement("2025-05-29", 9000, 2, 0, std::nullopt, PosSettlementStatus::reconciled);
    putSettlement("2025-05-28", 9000, 2, 0, std::nullopt, PosSettlementStatus::open);
    // Against £250.00 these are off by 0.20, 0.50, 0.90, 210 and 2.00. The last line has the right
    // size and name but is money going out, so no tile may offer it.
    putLine("near", "BACS CREDIT", 249.80);
    putLine("half", "BACS CREDIT", 250.50);
    putLine("ninety", "BACS CREDIT", 249.10);
    putLine("stripe", "Stripe Payments UK <b>payout</b>", 40.00);
    putLine("far", "BACS CREDIT", 252.00);
    putLine("out", "STRIPE FEES", -250.00);
    sheetA = open(a, window, 3);

    const QList<SettlementMatchTile*> tiles = sheetA->tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_FALSE(sheetA->showsNoSettlements());
    SettlementMatchTile* june = tiles[0];
    EXPECT_EQ(june->settlement().date, "2025-06-01");
    EXPECT_EQ(june->detailText(), "Expected payout: 3 Jun 2025  \u2022  1 transaction  \u2022  Fees: \u00a31.23");
    EXPECT_EQ(june->shownIds(), (QStringList{"near", "half", "ninety"})) << "the three closest of four";
    // A credit 20p away is chosen in advance. The £40 credit on the next tile, £60 short, is
    // offered because of its name but left for the user to choose.
    EXPECT_EQ(june->selected(), "near");
    ASSERT_TRUE(june->linkButton());
    EXPECT_TRUE(june->linkButton()->isEnabled());

    SettlementMatchTile* may31 = tiles[1];
    EXPECT_EQ(may31->detailText(), "Expected payout: \u2014  \u2022  0 transactions  \u2022  Fees: \u00a30.00");
    EXPECT_EQ(may31->shownIds(), (QStringList{"stripe"})) << "named stripe, £60 from the payout";
    EXPECT_FALSE(may31->selected().has_value());
    const auto* description = may31->findChild<QLabel*>(QStringLiteral("description"));
    ASSERT_TRUE(description);
    // The description holds a literal <b> tag, which a label left to detect its format could
    // render as bold.
    EXPECT_EQ(description->textFormat(), Qt::PlainText) << "a file's text is never markup";
    EXPECT_FALSE(may31->linkButton()->isEnabled());
    may31->choose(0);
    EXPECT_EQ(may31->selected(), "stripe");
    EXPECT_TRUE(may31->linkButton()->isEnabled());
    may31->choose(0);
    EXPECT_EQ(may31->selected(), "stripe") << "tapping the chosen row keeps it chosen";

    SettlementMatchTile* may30 = tiles[2];
    EXPECT_EQ(may30->detailText(), "Expected payout: \u2014  \u2022  4 transactions  \u2022  Fees: \u00a30.00");
    EXPECT_EQ(may30->shownIds(), (QStringList{"stripe"}));
    EXPECT_TRUE(may30->findChild<QLabel*>(QStringLiteral("noCandidates")) == nullptr);

    may31->linkButton()->click();
    // The busy state is set within the click itself, so a second press cannot start another link
    // while the first is running.
    EXPECT_TRUE(may31->isLinking());
    EXPECT_FALSE(may31->linkButton()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return sheetA->tiles().size() == 2; }));
    EXPECT_EQ(messages(sheetA).last(), "2025-05-31 settlement linked to bank transaction.");
    // A link is recorded from both ends: the line names the day, and the settlement names the
    // line.
    EXPECT_EQ(doc("bank_ledger/stripe").value("matchedPosSettlementId").toString(), "2025-05-31");
    EXPECT_EQ(settlementOf("2025-05-31").status, PosSettlementStatus::reconciled);
    EXPECT_EQ(settlementOf("2025-05-31").bankTransactionId, "stripe");
    // The credit linked leaves the other tiles; the one left without any says so.
    ASSERT_TRUE(processUntil([&] { return sheetA->tileOf("2025-05-30")->shownIds().isEmpty(); }));
    // The tile is fetched again by its date, because positions shifted when the linked day left.
    SettlementMatchTile* left = sheetA->tileOf("2025-05-30");
    EXPECT_TRUE(left->findChild<QLabel*>(QStringLiteral("noCandidates")) != nullptr);
    // A tile without candidates has no Link button at all, rather than a disabled one.
    EXPECT_EQ(left->linkButton(), nullptr);
    EXPECT_EQ(sheetA->tileOf("2025-06-01")->selected(), "near") << "a tile keeps its choice";
}

TEST_F(PosPayoutSheetTest, WithNothingPendingTheSheetSaysSo)
{
    putSettlement("2025-05-29", 9000, 2, 0, std::nullopt, PosSettlementStatus::reconciled);
    sheetA = open(a, window, 0);
    EXPECT_TRUE(sheetA->tiles().isEmpty());
    EXPECT_TRUE(sheetA->showsNoSettlements());
}

// Two devices link one credit to two days at once: B's lands while A is inside its link,
// held at its write; A's then fails as a whole, and says why.
TEST_F(PosPayoutSheetTest, OneCreditLinkedOnTwoDevicesAtOnceLandsOnceAndTheOtherSaysLinkFailed)
{
    putSettlement("2025-06-01", 25000);
    putSettlement("2025-05-31", 25000);
    putLine("credit", "STRIPE", 250.00);
    sheetA = open(a, window, 2);
    sheetB = open(b, windowB, 2);
    // Both days expect £250.00, so the single credit is chosen in advance on both devices.
    SettlementMatchTile* tileA = sheetA->tileOf("2025-06-01");
    SettlementMatchTile* tileB = sheetB->tileOf("2025-05-31");
    ASSERT_TRUE(tileA && tileB);
    ASSERT_EQ(tileA->selected(), "credit");
    ASSERT_EQ(tileB->selected(), "credit");

    // Set up before the click, so that B's link completes while A's is waiting at its write to the
    // settlement. The pointer lives in the lambda's closure and not in the coroutine's frame, so
    // the closure must stay alive while the task uses it.
    heldA->holdAt("/posSettlements/", [ledgerB = &b.container().notifier(bankLedgerProvider)]() -> QCoro::Task<> {
        co_await ledgerB->linkPosSettlement("credit", "2025-05-31");
    });
    tileA->linkButton()->click();
    ASSERT_TRUE(processUntil([&] { return !messages(sheetA).isEmpty(); }, 10000));
    // Proves that the hold was reached; without it the test could pass with no overlap between the
    // two links.
    EXPECT_TRUE(heldA->held());
    EXPECT_EQ(messages(sheetA).last(),
        "Link failed: The bank transaction is already the payout of the settlement of 2025-05-31.");
    // The credit points to B's day and B's day points back, so A's failed attempt overwrote
    // neither.
    EXPECT_EQ(doc("bank_ledger/credit").value("matchedPosSettlementId").toString(), "2025-05-31");
    EXPECT_EQ(settlementOf("2025-05-31").bankTransactionId, "credit");
    EXPECT_EQ(settlementOf("2025-06-01").status, PosSettlementStatus::closed) << "nothing written for A";
    EXPECT_FALSE(settlementOf("2025-06-01").bankTransactionId.has_value());
    // A offers the credit no more; B's day leaves both sheets.
    ASSERT_TRUE(processUntil([&] { return sheetA->tileOf("2025-06-01")->shownIds().isEmpty(); }));
    // A failure has to end the busy state too, or the tile would stay locked.
    EXPECT_FALSE(sheetA->tileOf("2025-06-01")->isLinking());
    ASSERT_TRUE(processUntil([&] { return sheetA->tiles().size() == 1 && sheetB->tiles().size() == 1; }, 10000));
    // B keeps the day that A failed to link, with no credit left to offer for it.
    EXPECT_EQ(sheetB->tiles()[0]->settlement().date, "2025-06-01");
    EXPECT_TRUE(sheetB->tiles()[0]->shownIds().isEmpty());
}

// A day reconciled on B while A's sheet shows it leaves A's sheet.
TEST_F(PosPayoutSheetTest, ADayLinkedOnTheOtherDeviceLeavesTheSheet)
{
    putSettlement("2025-06-01", 25000);
    putSettlement("2025-05-31", 12000);
    putLine("june", "BACS", 250.00);
    putLine("may", "BACS", 120.00);
    sheetA = open(a, window, 2);
    // B needs its data loaded but no sheet, because it links through the notifier directly.
    load(b);
    await(b.container().notifier(bankLedgerProvider).linkPosSettlement("june", "2025-06-01"));
    ASSERT_TRUE(processUntil([&] { return sheetA->tiles().size() == 1; }, 10000));
    EXPECT_EQ(sheetA->tiles()[0]->settlement().date, "2025-05-31");
    // Removing the other day must not disturb this tile's own choice.
    EXPECT_EQ(sheetA->tiles()[0]->selected(), "may");
}

} // namespace
