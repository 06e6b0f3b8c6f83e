/*
 * Checks the arithmetic that turns payment arguments into a sale value and a charge, the building
 * of arguments from a bar tab, and the method labels.
 */
#include "models/pos/pos_payment.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The sale value is floored at 0 before the tip is added, so an oversized reduction cannot eat the
// tip: 2000 - 2500 gives 0, and 300 is charged. With a gift card, 3000 - 500 + 200 - 1000 leaves
// 1700.
TEST(PosPaymentArgs, SaleValueAndAmountToCharge)
{
    struct Row {
        const char* name;
        qint64 subtotal, reduction, tip, giftCard, saleValue, toCharge;
    };
    const Row rows[] = {
        {"plain sale", 2000, 0, 0, 0, 2000, 2000},
        {"reduction above the subtotal, the tip still charged", 2000, 2500, 300, 0, 0, 300},
        {"gift card above sale and tip", 3000, 0, 200, 5000, 3000, 0},
        {"gift card part of the way, tip on top", 3000, 500, 200, 1000, 2500, 1700},
        {"negative reduction does not raise the sale", 1000, -400, 0, 0, 1000, 1000},
        {"negative gift card does not raise the charge", 1000, 0, 100, -300, 1000, 1100},
        {"negative subtotal gives nothing", -500, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        PosPaymentArgs args;
        args.subtotalPence = row.subtotal;
        args.reductionPence = row.reduction;
        args.giftCardPence = row.giftCard;
        // The tip comes back in a copy. The gift card amount in it stays as given, even when it
        // exceeds the charge; only the charge is capped.
        const PosPaymentArgs withTip = args.withTip(row.tip);
        EXPECT_EQ(withTip.saleValuePence(), row.saleValue) << row.name;
        EXPECT_EQ(withTip.amountToChargePence(), row.toCharge) << row.name;
        EXPECT_EQ(withTip.giftCardPence, row.giftCard) << row.name;
    }
}

// A tab passes its draft order on instead of line items and leaves the till's cart alone.
TEST(PosPaymentArgs, BarTabCarriesTheTabAndItsTotalInPence)
{
    DraftOrder tab;
    tab.id = "gid://shopify/DraftOrder/3";
    tab.totalPrice = 1.005; // × 100 is 100.4999… in double precision
    const PosPaymentArgs args = PosPaymentArgs::forBarTab(tab);
    EXPECT_EQ(args.draftOrder, tab);
    EXPECT_EQ(args.lineItems, std::nullopt);
    EXPECT_FALSE(args.clearCart);
    EXPECT_EQ(args.subtotalPence, 100);
    EXPECT_EQ(args.reductionPence, 0);
}

TEST(PosPaymentMethod, Labels)
{
    EXPECT_EQ(posPaymentMethodLabel(PosPaymentMethod::tapToPay), "Tap to Pay");
    EXPECT_EQ(posPaymentMethodLabel(PosPaymentMethod::wisepad3), "WisePad 3");
    EXPECT_EQ(posPaymentMethodLabel(PosPaymentMethod::cash), "Cash");
    EXPECT_EQ(posPaymentMethodLabel(PosPaymentMethod::externalCard), "External Card");
}

} // namespace
