#include "models/pos/sale_journal.h"

#include "platform/error.h"

#include <gtest/gtest.h>


using namespace ravelin;

namespace {

SaleJournal journalTillSale()
{
    SaleJournal journal;
    journal.saleKey = QStringLiteral("5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60");
    journal.startedAt = QDateTime(QDate(2025, 6, 2), QTime(10, 0, 1, 250), Qt::UTC);
    DraftOrderLineItem gin;
    gin.id = DraftOrderLineItem::kPendingId;
    gin.title = QStringLiteral("Kestrel Gin — 70cl");
    gin.variantId = QStringLiteral("gid://shopify/ProductVariant/7");
    gin.price = 30;
    gin.locationId = QStringLiteral("gid://shopify/Location/1");
    DraftOrderLineItem card = gin;
    card.title = QStringLiteral("Kestrel Gift Card");
    card.price = 25;
    card.locationId.reset();
    journal.args.lineItems = QList<DraftOrderLineItem>{gin, card};
    journal.args.clearCart = true;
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

TEST(SaleJournal, ATillSaleAndATabReadBackAsWritten)
{
    const SaleJournal till = journalTillSale();
    EXPECT_EQ(SaleJournal::fromBytes(till.toBytes()), till);

    SaleJournal tab;
    tab.saleKey = QStringLiteral("tab-key");
    tab.startedAt = till.startedAt;
    DraftOrder draft;
    draft.id = QStringLiteral("gid://shopify/DraftOrder/4");
    draft.localId = QStringLiteral("b3b1c6c0-2d7c-4d1a-8f4e-6a1f0e9d2c11");
    draft.name = QStringLiteral("#D4");
    draft.tabName = QStringLiteral("Table 4");
    draft.totalPrice = 9;
    tab.args = PosPaymentArgs::forBarTab(draft).withTip(100);
    tab.method = PosPaymentMethod::externalCard;
    tab.giftCardReported = true;
    const SaleJournal read = SaleJournal::fromBytes(tab.toBytes());
    EXPECT_EQ(read, tab);
    EXPECT_TRUE(read.isTab());
}

TEST(SaleJournal, WhatItCannotReadFailsWithAReadableMessage)
{
    const QByteArray good = journalTillSale().toBytes();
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
    const Row rows[] = {
        {"not JSON", "{\"saleKey\":", "cannot be read"},
        {"not an object", "[1,2]", "not an object"},
        {"no sale key", with("\"saleKey\":\"5b7c", "\"other\":\"5b7c"), "names no sale"},
        {"a start that is no time", with("2025-06-02T10:00:01.250Z", "yesterday"), "not a time"},
        {"an unknown step", with("\"settlement\":\"unknown\"", "\"settlement\":\"half\""), "\"settlement\" is not known"},
        {"an unknown method", with("\"method\":\"cash\"", "\"method\":\"cheque\""), "\"method\" is not known"},
        {"pence with a fraction", with("\"tenderedPence\":6000", "\"tenderedPence\":60.5"), "not a whole number"},
        {"pence beyond any amount", with("\"tenderedPence\":6000", "\"tenderedPence\":1e309"), "cannot be read"},
        {"a flag of the wrong kind", with("\"fulfilled\":true", "\"fulfilled\":\"yes\""), "not true or false"},
        {"a line that is not an object", with("\"lineItems\":[{", "\"lineItems\":[7,{"), "not an object"},
        {"a line without an id", with("\"id\":\"pending\"", "\"id\":5"), "cannot be read"},
    };
    for (const Row& row : rows) {
        try {
            SaleJournal::fromBytes(row.bytes);
            ADD_FAILURE() << row.name << ": read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("The sale journal cannot be read: ")) << row.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(row.says))) << row.name << ": " << e.what();
        }
    }
}

} // namespace
