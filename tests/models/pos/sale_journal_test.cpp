/*
 * Checks that a sale in progress survives being journaled: a till sale and a bar tab go through
 * the operation journal's bytes and must come back equal. journalTillSale supplies a sale with
 * nearly every field filled, roundTrip does the writing and reading, and the failure cases damage
 * the same bytes one place at a time. Journals in the earlier format are read by a separate
 * function and must then pass through the current one unchanged.
 */
#include "models/pos/sale_journal.h"

#include "models/operation_entry.h"
#include "platform/error.h"
#include "support/legacy_sale_journals.h"

#include <gtest/gtest.h>


using namespace ravelin;

namespace {

// The step outcomes are a mix of done and unknown on purpose, so a reader that confused one step
// with another would not give back an equal journal.
SaleJournal journalTillSale()
{
    SaleJournal journal;
    journal.saleKey = QStringLiteral("5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60");
    // The 250 ms are part of the comparison, so the written time must keep its milliseconds.
    journal.startedAt = QDateTime(QDate(2025, 6, 2), QTime(10, 0, 1, 250), Qt::UTC);
    DraftOrderLineItem gin;
    gin.id = DraftOrderLineItem::kPendingId;
    gin.title = QStringLiteral("Kestrel Gin — 70cl");
    gin.variantId = QStringLiteral("gid://shopify/ProductVariant/7");
    gin.price = 30;
    gin.locationId = QStringLiteral("gid://shopify/Location/1");
    // A copy of the gin line, so it shares the pending id and the variant. Only the title, price
    // and location differ, and the location is removed so that an absent one is written and read
    // too.
    DraftOrderLineItem card = gin;
    card.title = QStringLiteral("Kestrel Gift Card");
    card.price = 25;
    card.locationId.reset();
    journal.args.lineItems = QList<DraftOrderLineItem>{gin, card};
    journal.args.clearCart = true;
    // 3000 + 2500 for the two lines. Less the reduction of 200 and the gift card's 500, the charge
    // is 4800, and the 6000 tendered covers it.
    journal.args.subtotalPence = 5500;
    journal.args.customerId = QStringLiteral("gid://shopify/Customer/3");
    journal.args.customerName = QStringLiteral("Ann Lee");
    journal.args.reductionPence = 200;
    journal.args.reductionLabel = QStringLiteral("Loyalty (200 pts)");
    journal.args.redeemPointsSpent = 200;
    journal.args.giftCardId = QStringLiteral("gid://shopify/GiftCard/9");
    journal.args.giftCardPence = 500;
    journal.args.giftCardLast4 = QStringLiteral("ab12");
    journal.args.giftCardSalePence = 2500;
    journal.method = PosPaymentMethod::cash;
    journal.tenderedPence = 6000;
    journal.order.draftCreationTried = true;
    journal.order.draftOrderId = QStringLiteral("gid://shopify/DraftOrder/1018");
    journal.order.completionTried = true;
    journal.order.orderId = QStringLiteral("gid://shopify/Order/1019");
    journal.order.orderName = QStringLiteral("#1001");
    journal.order.statusPageUrl = QStringLiteral("https://kestrel.example/orders/1019/authenticate");
    journal.order.fulfilled = true;
    journal.debit = SaleJournal::Step::done;
    journal.settlement = SaleJournal::Step::unknown;
    LoyaltyAccount account;
    // Dereferences the optional, so the customer id in the arguments must be set before this
    // point.
    account.customerId = *journal.args.customerId;
    account.customerName = QStringLiteral("Ann Lee");
    account.pointsBalance = 353;
    account.totalSpendPence = 5300;
    account.lastUpdated = journal.startedAt;
    journal.accountAfterAward = account;
    journal.award = SaleJournal::Step::done;
    journal.redemption = SaleJournal::Step::done;
    journal.issue = SaleJournal::Step::unknown;
    return journal;
}

// Written through the operation journal's entry and read back.
SaleJournal roundTrip(const SaleJournal& journal)
{
    // Goes all the way to bytes and back, so the text encoding is tested along with the entry's
    // fields.
    return SaleJournal::fromEntry(OperationEntry::fromBytes(journal.toEntry().toBytes()));
}

TEST(SaleJournal, ATillSaleAndATabReadBackAsWrittenWithTheirRate)
{
    SaleJournal till = journalTillSale();
    till.earnRate = 3;
    till.debitUnknownSince = QDateTime(QDate(2025, 6, 2), QTime(10, 0, 5), Qt::UTC);
    // Replaces the done from the helper, so that the time above belongs to a debit whose outcome
    // really is unknown.
    till.debit = SaleJournal::Step::unknown;
    till.giftCardCode = QStringLiteral("k7q2m9x4p1w8z3c6");
    EXPECT_EQ(roundTrip(till), till);
    const OperationEntry entry = till.toEntry();
    EXPECT_EQ(entry.kind, SaleJournal::kTillSaleKind);
    EXPECT_EQ(entry.id, till.saleKey);
    EXPECT_EQ(entry.label, "Sale #1001");

    SaleJournal tab;
    // A tab's sale goes by its draft order's id, where the till sale has a key of its own.
    tab.saleKey = QStringLiteral("gid://shopify/DraftOrder/4");
    tab.startedAt = till.startedAt;
    DraftOrder draft;
    draft.id = tab.saleKey;
    draft.localId = QStringLiteral("b3b1c6c0-2d7c-4d1a-8f4e-6a1f0e9d2c11");
    draft.name = QStringLiteral("#D4");
    draft.tabName = QStringLiteral("Table 4");
    draft.totalPrice = 9;
    // The tab's arguments carry a whole draft order in place of line items, so this round trip
    // covers the nested order and the tip as well.
    tab.args = PosPaymentArgs::forBarTab(draft).withTip(100);
    tab.method = PosPaymentMethod::externalCard;
    tab.giftCardReported = true;
    tab.giftCardLastCharacters = QStringLiteral("wxyz");
    const SaleJournal read = roundTrip(tab);
    EXPECT_EQ(read, tab);
    EXPECT_TRUE(read.isTab());
    EXPECT_EQ(tab.toEntry().kind, SaleJournal::kTabSaleKind);
    // The label uses the tab's name, not the draft order's "#D4".
    EXPECT_EQ(tab.toEntry().label, "Tab Table 4");
}

// What the till journaled before the operation journal, in its own box, as that version
// wrote it: still read, and a tab's sale then goes by its draft order.
TEST(SaleJournal, ASaleJournaledByTheEarlierVersionIsStillRead)
{
    // These bytes are fixed test data and not produced by the current writer, so a change to the
    // writer cannot hide a break in reading the old format.
    const QByteArray till = test::kEarlierTillSale;
    const SaleJournal read = SaleJournal::fromLegacyBytes(till);
    EXPECT_EQ(read.saleKey, "5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60");
    EXPECT_EQ(read.order.orderName, "#1001");
    EXPECT_EQ(read.settlement, SaleJournal::Step::unknown);
    EXPECT_EQ(read.issue, SaleJournal::Step::unknown);
    EXPECT_EQ(read.debit, SaleJournal::Step::done);
    EXPECT_EQ(read.args.amountToChargePence(), 4800);
    EXPECT_FALSE(read.earnRate) << "no rate was kept: the one set now applies";
    ASSERT_TRUE(read.accountAfterAward);
    EXPECT_EQ(read.accountAfterAward->pointsBalance, 353);
    // Once read, an old journal has to be writable in the current format with nothing lost, the
    // missing rate included.
    EXPECT_EQ(roundTrip(read), read) << "and moves into the operation journal whole";

    const QByteArray tab = test::kEarlierTabSale;
    EXPECT_EQ(SaleJournal::fromLegacyBytes(tab).saleKey, "gid://shopify/DraftOrder/4");
}

TEST(SaleJournal, WhatItCannotReadFailsWithAReadableMessage)
{
    const QByteArray good = journalTillSale().toEntry().toBytes();
    // Replaces every occurrence in a fresh copy of the good bytes. The check that the text is
    // there matters: if the format changed and nothing matched, the row would test an undamaged
    // journal. It is an EXPECT because an ASSERT returns without a value, which a lambda returning
    // bytes does not allow.
    const auto with = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray changed = good;
        EXPECT_TRUE(changed.contains(from)) << from.toStdString();
        return changed.replace(from, to);
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    // Each row breaks one rule and names a piece of the message it must cause. Line prices are
    // written as decimal text, so 30.005 is a valid number but half a penny too fine. The last row
    // removes only the order id and leaves the completion marked as tried, along with the order's
    // name.
    const Row rows[] = {
        {"an unknown step outcome", with("\"name\":\"settlement\",\"outcome\":\"unknown\"", "\"name\":\"settlement\",\"outcome\":\"half\""),
            "\"outcome\" is not known"},
        {"an unknown method", with("\"method\":\"cash\"", "\"method\":\"cheque\""), "\"method\" is not known"},
        {"pence with a fraction", with("\"tenderedPence\":6000", "\"tenderedPence\":60.5"), "not a whole number"},
        {"a line price in part pence", with("\"amount\":\"30.00\"", "\"amount\":\"30.005\""), "not a whole number of pence"},
        {"a line that is not an object", with("\"lineItems\":[{", "\"lineItems\":[7,{"), "not an object"},
        {"a line without an id", with("\"id\":\"pending\"", "\"id\":5"), "cannot be read"},
        {"a completed order without its id", with("\"orderId\":\"gid://shopify/Order/1019\",", ""), "names no order"},
    };
    for (const Row& row : rows) {
        // Caught by hand instead of with EXPECT_THROW, because the message matters as much as the
        // type. The failure after the read is reached only when nothing was thrown.
        try {
            SaleJournal::fromEntry(OperationEntry::fromBytes(row.bytes));
            ADD_FAILURE() << row.name << ": read";
        } catch (const Error& e) {
            // The journal's entry, or the sale inside it.
            EXPECT_TRUE(e.message().startsWith("The sale journal cannot be read: ")
                || e.message().startsWith("The operation journal cannot be read: "))
                << row.name << ": " << e.what();
            // The start of the message tells which layer failed, and this part tells why, so a row
            // cannot pass on an unrelated error.
            EXPECT_TRUE(e.message().contains(QLatin1String(row.says))) << row.name << ": " << e.what();
        }
    }
}

} // namespace
