/*
 * Checks the figures, lines and tenders that PaidSale::fromJournal derives from the journal of a
 * sale. Most tests build a journal through the shared support helpers, adjust its arguments or
 * step states, and then read the resulting sale. A PaidSale is a snapshot: after a journal is
 * changed, fromJournal has to be called again to see the effect. Amounts are in pence, while the
 * prices given to the line helper are in pounds. The change and card text rules are checked
 * directly, without a journal.
 */
#include "models/pos/paid_sale.h"

#include "models/pos/sale_journal.h"
#include "support/core/paid_sales.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

DraftOrderLineItem line(const QString& title, double price, qint64 quantity = 1)
{
    return test::soldLine(title, pence::fromPounds(price), quantity);
}

SaleJournal tillSale(QList<DraftOrderLineItem> lines, PosPaymentMethod method, qint64 tendered)
{
    return test::tillSaleJournal(std::move(lines), method, tendered);
}

TEST(PaidSale, EveryFigureOfTheSaleComesFromItsJournal)
{
    struct Row {
        const char* name;
        SaleJournal journal;
        qint64 saleValue, tip, giftCardTender, charged, tendered, change, vatGross, vat;
    };
    // The gift card pays part of the 5000, so the cash charge is 5000 - 2000 = 3000, but VAT still
    // falls on the full sale value.
    SaleJournal giftCardTendered = tillSale({line("Kestrel Gin", 50)}, PosPaymentMethod::cash, 3000);
    giftCardTendered.args.giftCardId = QStringLiteral("gid://shopify/GiftCard/1");
    giftCardTendered.args.giftCardPence = 2000;
    giftCardTendered.args.giftCardLast4 = QStringLiteral("ab12");
    // Four at 450 make 1800, and the tip lifts the charge to 2000 without entering the sale value
    // or VAT. A card payment records nothing tendered.
    SaleJournal cardWithTip = tillSale({line("Brindle's Bar Gin 25ml", 4.5, 4)}, PosPaymentMethod::externalCard, 0);
    cardWithTip.args.tipPence = 200;
    // Unlike a gift card, a reduction lowers the sale value itself: 3000 - 600 = 2400, so VAT
    // falls to 400 and 2500 in cash gives 100 change.
    SaleJournal redeemed = tillSale({line("Kestrel Gin", 30)}, PosPaymentMethod::cash, 2500);
    redeemed.args.reductionPence = 600;
    redeemed.args.reductionLabel = QStringLiteral("Loyalty (200 pts)");
    redeemed.args.redeemPointsSpent = 200;
    const Row rows[] = {
        {"cash with change", tillSale({line("Kestrel Gin", 30)}, PosPaymentMethod::cash, 5000), 3000, 0, 0, 3000, 5000,
            2000, 3000, 500},
        {"card with a tip: the tip is outside VAT", cardWithTip, 1800, 200, 0, 2000, 0, 0, 1800, 300},
        {"£50 paid £30 cash and £20 by gift card: VAT within £50", giftCardTendered, 5000, 0, 2000, 3000, 3000, 0, 5000, 833},
        {"a £25 gift card sold with £25 of goods: VAT on £25 only",
            tillSale({line("Kestrel Gin", 25), line("Kestrel Gift Card", 25)}, PosPaymentMethod::cash, 5000), 5000, 0, 0,
            5000, 5000, 0, 2500, 417},
        {"loyalty redeemed lowers the goods' value", redeemed, 2400, 0, 0, 2400, 2500, 100, 2400, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PaidSale sale = PaidSale::fromJournal(row.journal);
        EXPECT_EQ(sale.orderName, "#1001");
        EXPECT_EQ(sale.saleValuePence, row.saleValue);
        EXPECT_EQ(sale.tipPence, row.tip);
        EXPECT_EQ(sale.giftCardTenderPence, row.giftCardTender);
        EXPECT_EQ(sale.chargedPence, row.charged);
        EXPECT_EQ(sale.chargedForGoodsPence(), row.charged - row.tip);
        EXPECT_EQ(sale.tenderedPence, row.tendered);
        EXPECT_EQ(sale.changePence, row.change);
        EXPECT_EQ(sale.vat.grossPence, row.vatGross);
        // The VAT in these rows is a sixth of the gross, rounded to the nearest penny: 5000 gives
        // 833 and 2500 gives 417.
        EXPECT_EQ(sale.vat.vatPence, row.vat);
        EXPECT_EQ(sale.vat.netPence + sale.vat.vatPence, sale.vat.grossPence);
        qint64 tendered = 0;
        for (const PaidTender& tender : sale.tenders())
            tendered += tender.pence;
        // Tenders hold what was kept, not what was handed over: £50 in cash for a £30 sale counts
        // as 3000, because the change went back.
        EXPECT_EQ(tendered, row.saleValue + row.tip) << "the tenders pay the sale and its tip";
    }
}

TEST(PaidSale, LinesTendersAndTheRedemptionAsSold)
{
    SaleJournal journal = tillSale({line("Kestrel Gin — 70cl", 30, 2), line("Kestrel Gift Card — £25", 25)},
        PosPaymentMethod::externalCard, 0);
    journal.args.giftCardId = QStringLiteral("gid://shopify/GiftCard/1");
    journal.args.giftCardPence = 1000;
    journal.args.giftCardLast4 = QStringLiteral("ab12");
    journal.args.reductionPence = 500;
    const PaidSale sale = PaidSale::fromJournal(journal);
    ASSERT_EQ(sale.lines.size(), 2);
    // The fields after the title are quantity, unit price, line total and whether the line is a
    // gift card.
    EXPECT_EQ(sale.lines[0], (PaidSaleLine{"Kestrel Gin — 70cl", 2, 3000, 6000, false}));
    EXPECT_EQ(sale.lines[1], (PaidSaleLine{"Kestrel Gift Card — £25", 1, 2500, 2500, true}));
    // Goods are summed before the reduction and include the gift card line: 6000 + 2500.
    EXPECT_EQ(sale.goodsPence, 8500);
    EXPECT_EQ(sale.reductionPence, 500);
    EXPECT_EQ(sale.reductionLabel, "Discount") << "a reduction without a label";
    // The card pays what is left: 8500 - 500 - 1000 = 7000. The order matters, since the lists are
    // compared in sequence and the gift card comes first.
    EXPECT_EQ(sale.tenders(),
        (QList<PaidTender>{{PaidTender::Kind::giftCard, "Gift card \u2022\u2022ab12", 1000},
            {PaidTender::Kind::card, "External Card", 7000}}));
}

TEST(PaidSale, ABarTabNamesItsOwnDraftAndCarriesNoCustomer)
{
    DraftOrder tab;
    tab.id = QStringLiteral("gid://shopify/DraftOrder/3");
    tab.localId = QStringLiteral("local-3");
    tab.lineItems = {line("Brindle's Bar Gin 25ml", 4.5, 2)};
    tab.totalPrice = 9;
    SaleJournal journal;
    // The tab's 900 plus a tip of 100 makes the 1000 charged.
    journal.args = PosPaymentArgs::forBarTab(tab).withTip(100);
    journal.method = PosPaymentMethod::externalCard;
    // The completed order has an id of its own, set here so that the check below can tell it from
    // the draft's.
    journal.order.orderId = QStringLiteral("gid://shopify/Order/77");
    journal.order.orderName = QStringLiteral("#1077");
    const PaidSale sale = PaidSale::fromJournal(journal);
    EXPECT_TRUE(sale.barTab);
    EXPECT_EQ(sale.orderId, tab.id) << "a tab's receipt names the tab's draft";
    EXPECT_EQ(sale.chargedPence, 1000);
    EXPECT_EQ(sale.lines.size(), 1);
    EXPECT_EQ(sale.loyaltyAccount, std::nullopt);
}

TEST(PaidSale, TheAwardedAccountAndTheCardIssuedOnlyOnceTheirStepsAreDone)
{
    SaleJournal journal = tillSale({line("Kestrel Gift Card", 25)}, PosPaymentMethod::cash, 2500);
    LoyaltyAccount account;
    account.customerEmail = QStringLiteral("  ann@example.com ");
    account.pointsBalance = 120;
    // The account is already in the journal, but it must not show until the award step is done.
    journal.accountAfterAward = account;
    PaidSale sale = PaidSale::fromJournal(journal);
    EXPECT_EQ(sale.loyaltyAccount, std::nullopt) << "the award not done";
    EXPECT_EQ(sale.giftCardIssuedPence, 0) << "no card issued";
    EXPECT_FALSE(sale.canPrintGiftCard());

    journal.award = SaleJournal::Step::done;
    journal.giftCardCode = QStringLiteral("ABCD1234EFGH5678");
    EXPECT_EQ(PaidSale::fromJournal(journal).giftCardIssuedPence, 0) << "a code chosen, the card not yet asked for";
    journal.issue = SaleJournal::Step::done;
    sale = PaidSale::fromJournal(journal);
    EXPECT_EQ(sale.loyaltyAccount->pointsBalance, 120);
    // The spaces around the stored address are trimmed.
    EXPECT_EQ(sale.receiptEmail(), "ann@example.com");
    // The value issued comes from the gift card line sold, 2500, not from the code or the step.
    EXPECT_EQ(sale.giftCardIssuedPence, 2500);
    EXPECT_TRUE(sale.canPrintGiftCard());

    // Found again in the store after the journal holding its code was lost: issued, and
    // named by its last characters, never printable.
    journal.giftCardCode.clear();
    journal.giftCardLastCharacters = QStringLiteral("wxyz");
    sale = PaidSale::fromJournal(journal);
    EXPECT_EQ(sale.giftCardIssuedPence, 2500);
    EXPECT_EQ(sale.giftCardLastCharacters, "wxyz");
    // Printing needs the full code, so the last four characters are enough to name the card but
    // not to print it.
    EXPECT_FALSE(sale.canPrintGiftCard());

    // The issue step is still done here. With neither code nor last characters, and the card
    // reported, the sale no longer counts it as issued.
    journal.giftCardLastCharacters.clear();
    journal.giftCardReported = true;
    EXPECT_EQ(PaidSale::fromJournal(journal).giftCardIssuedPence, 0) << "looked for, not found, and said so";
}

TEST(PaidSale, ChangeIsCashOnlyAndCapped)
{
    // The charge comes before the tendered amount in a row, but changeFor takes the tendered
    // amount first. Both are plain integers, so a swap would compile.
    struct Row {
        PosPaymentMethod method;
        qint64 charged, tendered, change;
    };
    // Cash short of the charge gives 0, not a negative. Tendering 2000000 would give 1998750,
    // which is held at 999999.
    const Row rows[] = {
        {PosPaymentMethod::cash, 1250, 2000, 750},
        {PosPaymentMethod::cash, 1250, 1000, 0},
        {PosPaymentMethod::cash, 1250, 2000000, 999999},
        {PosPaymentMethod::tapToPay, 1250, 2000, 0},
        {PosPaymentMethod::externalCard, 1250, 2000, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PaidSale::changeFor(row.method, row.tendered, row.charged), row.change) << row.tendered;
}

TEST(PaidSale, CardDisplay)
{
    struct Row {
        std::optional<QString> brand, last4, shown;
    };
    // A space and four middle dots, not the two bullets used in a gift card's tender label.
    const QString dots = QString(" ") + QString(4, QChar(0x00B7));
    // Only the first letter of the brand is raised, so masterCard keeps its inner capital. A
    // missing or empty brand reads as Card, but without the last four digits nothing is shown,
    // whatever the brand.
    const Row rows[] = {
        {"visa", "4242", "Visa" + dots + "4242"},
        {"masterCard", "0005", "MasterCard" + dots + "0005"},
        {std::nullopt, "4242", "Card" + dots + "4242"},
        {"", "4242", "Card" + dots + "4242"},
        {"visa", std::nullopt, std::nullopt},
        {"visa", "", std::nullopt},
    };
    for (const Row& row : rows) {
        PaidSale sale;
        sale.cardBrand = row.brand;
        sale.cardLast4 = row.last4;
        EXPECT_EQ(sale.cardDisplay(), row.shown) << row.brand.value_or("(none)").toStdString();
    }
}

} // namespace
