/*
 * Builds small carts by hand and pins the money derived from them in whole pence, then how a cart
 * copies, reads and writes JSON, names its lines and becomes order lines and payment arguments.
 * Most tests start from cartOf and then set the discount, loyalty and gift card fields directly.
 * The amounts form a chain: line pence add up to the subtotal, the discount comes off first, the
 * redemption takes from what is left, and the gift card pays towards the sale total that remains.
 * Table rows stream their name or price into each expectation, so a failure points at its row.
 */
#include "models/pos/pos_cart.h"
#include "models/pos/pos_payment.h"
#include "platform/error.h"
#include "platform/whole_number.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace ravelin;

namespace {

// Members stand in the order the braces fill them. A line written with two values takes part in
// discounts, because the third defaults to false.
struct Line {
    double unitPrice;
    qint64 quantity;
    bool excluded = false;
};

// Fills in only what the money depends on. Every other member keeps its default, which the JSON
// and title expectations further down rely on.
PosCartState cartOf(std::initializer_list<Line> lines)
{
    PosCartState cart;
    int n = 0;
    for (const Line& line : lines) {
        PosCartItem item;
        // The counter goes up before it is used, so ids run from 1 and the first line is
        // ProductVariant/1, as the JSON and order line tests spell out.
        item.variantId = QString("gid://shopify/ProductVariant/%1").arg(++n);
        item.productTitle = "Line";
        item.unitPrice = line.unitPrice;
        item.quantity = line.quantity;
        item.excludedFromDiscount = line.excluded;
        cart.items.append(item);
    }
    return cart;
}

// The unit is rounded to pence first and then multiplied. 2.345 becomes 235 and two of them 470,
// whereas rounding the line's 4.69 would give 469. A change to the order of these two steps shows
// up in the last column.
TEST(PosCartMoney, UnitPriceRounding)
{
    struct Row {
        double unitPrice;
        qint64 quantity, unitPence, linePence;
    };
    const Row rows[] = {
        {1.005, 1, 100, 100}, // 100.4999… in double precision
        {2.675, 1, 268, 268}, // 267.5 exactly
        {1.015, 3, 101, 303},
        {2.345, 2, 235, 470}, // 234.50000000000003
        {0.285, 1, 28, 28},
        {0.125, 1, 13, 13}, // halves go away from zero
        {4.99, 3, 499, 1497},
        {-0.125, 1, -13, -13}, // and away from zero below it too
        {0, 5, 0, 0},
    };
    for (const Row& row : rows) {
        // The cart is a temporary that is gone after this statement, so the item is kept as a copy
        // and not as a reference into it.
        const PosCartItem item = cartOf({{row.unitPrice, row.quantity}}).items.first();
        EXPECT_EQ(item.unitPence(), row.unitPence) << row.unitPrice;
        EXPECT_EQ(item.linePence(), row.linePence) << row.unitPrice;
    }
}

// The worked example traced: 3 × 499 is 1497, the excluded 2500 brings the subtotal to 3997, and
// 10 % of 1497 is 149.7, rounded to 150. With 500 redeemed the reduction is 650 and the sale total
// 3347. The gift card holds 4000 but only 3347 of it applies, so nothing is due.
TEST(PosCartMoney, DerivedAmounts)
{
    struct Row {
        const char* name;
        PosCartState cart;
        // The columns follow the calculation, each amount resting on those before it, so the first
        // column that fails in a row is the place to look.
        qint64 subtotal, discountable, discount, redemption, reduction, saleTotal, giftApplied, due;
        bool hasReductions, hasTender;
    };
    // Takes the cart by value and returns the changed copy, so a row can be written as one
    // expression around cartOf.
    auto with = [](PosCartState cart, qint64 fixed, double percent, qint64 redeem, qint64 giftCard) {
        cart.manualDiscountPence = fixed;
        cart.manualDiscountPercent = percent;
        cart.redeemPence = redeem;
        cart.redeemPointsSpent = redeem > 0 ? 50 : 0;
        cart.giftCardPence = giftCard;
        // A negative amount gets an id as well, so the row with -500 shows that an id without a
        // positive amount is no tender.
        if (giftCard != 0)
            cart.giftCardId = "gid://shopify/GiftCard/1";
        return cart;
    };
    // Each deduction has its own ceiling: the discount stops at the discountable sum, the
    // redemption at the subtotal less the discount, the gift card at the sale total. Of 900 asked
    // for on a cart of 1000 with 200 off, 800 is redeemed. Excluded lines are kept from the
    // discount only, and points may still pay for them. The two flags follow the amounts that come
    // out, not those asked for: the cart of -800 asks for 10 % and 100 in points, yet reports no
    // reduction.
    const Row rows[] = {
        {"empty cart", PosCartState(), 0, 0, 0, 0, 0, 0, 0, 0, false, false},
        {"worked example", with(cartOf({{4.99, 3}, {25.00, 1, true}}), 0, 10, 500, 4000), 3997, 1497, 150, 500, 650,
            3347, 3347, 0, true, true},
        {"15 % of 1530 rounds 229.5 up", with(cartOf({{15.30, 1}}), 0, 15, 0, 0), 1530, 1530, 230, 0, 230, 1300, 0,
            1300, true, false},
        {"percentage of 150 takes exactly the discountable sum", with(cartOf({{10.00, 1}, {5.00, 1, true}}), 0, 150, 0, 0),
            1500, 1000, 1000, 0, 1000, 500, 0, 500, true, false},
        {"percentage wins over a fixed amount", with(cartOf({{10.00, 2}}), 300, 10, 0, 0), 2000, 2000, 200, 0, 200,
            1800, 0, 1800, true, false},
        {"fixed discount above the discountable sum", with(cartOf({{12.00, 1}, {8.00, 1, true}}), 5000, 0, 0, 0), 2000,
            1200, 1200, 0, 1200, 800, 0, 800, true, false},
        {"negative fixed discount counts as none", with(cartOf({{12.00, 1}}), -50, 0, 0, 0), 1200, 1200, 0, 0, 0, 1200,
            0, 1200, false, false},
        {"every line excluded: no discount, redemption up to the subtotal", with(cartOf({{10.00, 1, true}}), 300, 20,
             1500, 0), 1000, 0, 0, 1000, 1000, 0, 0, 0, true, false},
        {"redemption above what the discount leaves", with(cartOf({{10.00, 1}}), 200, 0, 900, 0), 1000, 1000, 200,
            800, 1000, 0, 0, 0, true, false},
        {"negative redemption counts as none", with(cartOf({{10.00, 1}}), 0, 0, -100, 0), 1000, 1000, 0, 0, 0, 1000, 0,
            1000, false, false},
        {"gift card above the amount due", with(cartOf({{23.50, 1}}), 0, 0, 0, 10000), 2350, 2350, 0, 0, 0, 2350, 2350,
            0, false, true},
        {"gift card part of the way", with(cartOf({{23.50, 1}}), 0, 0, 0, 1000), 2350, 2350, 0, 0, 0, 2350, 1000, 1350,
            false, true},
        {"negative gift card applies nothing", with(cartOf({{23.50, 1}}), 0, 0, 0, -500), 2350, 2350, 0, 0, 0, 2350, 0,
            2350, false, false},
        {"gift card on a sale total of 0 is no tender", with(cartOf({{5.00, 1}}), 500, 0, 0, 1000), 500, 500, 500, 0,
            500, 0, 0, 0, true, false},
        {"a negative line cannot push the total below 0", with(cartOf({{-10.00, 1}, {2.00, 1}}), 0, 10, 100, 100), -800,
            -800, 0, 0, 0, 0, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        const PosCartState& c = row.cart;
        EXPECT_EQ(c.subtotalPence(), row.subtotal) << row.name;
        EXPECT_EQ(c.discountableSubtotalPence(), row.discountable) << row.name;
        EXPECT_EQ(c.discountPence(), row.discount) << row.name;
        EXPECT_EQ(c.redemptionPence(), row.redemption) << row.name;
        EXPECT_EQ(c.totalReductionPence(), row.reduction) << row.name;
        EXPECT_EQ(c.saleTotalPence(), row.saleTotal) << row.name;
        EXPECT_EQ(c.giftCardAppliedPence(), row.giftApplied) << row.name;
        EXPECT_EQ(c.amountDuePence(), row.due) << row.name;
        EXPECT_EQ(c.hasReductions(), row.hasReductions) << row.name;
        EXPECT_EQ(c.hasGiftCardTender(), row.hasTender) << row.name;
    }
}

// A price of 1e12 is 1e14 pence, and a thousand million of them make 1e23, far above the 9.2e18 or
// so that a qint64 holds. With two such lines the sum has to stop at the limit too, not just the
// product.
TEST(PosCartMoney, HugeQuantitiesSaturateInsteadOfOverflowing)
{
    const PosCartState cart = cartOf({{1e12, 1'000'000'000}, {1e12, 1'000'000'000}});
    EXPECT_EQ(cart.subtotalPence(), platform::kLargestExactWhole);
    EXPECT_EQ(cart.saleTotalPence(), platform::kLargestExactWhole);
}

TEST(PosCartState, CopyWithFlagsWinOverValues)
{
    PosCartState cart = cartOf({{5.00, 1}});
    cart.customerId = "c1";
    cart.customerName = "Ann";
    cart.customerEmail = "ann@example.com";
    // The current time does no harm to the comparison below, because the expected cart is copied
    // from this one and holds the same instant.
    cart.loyaltyAccount = LoyaltyAccount{"c1", "Ann", std::nullopt, 240, 0, QDateTime::currentDateTime()};
    cart.redeemPence = 120;
    cart.redeemPointsSpent = 12;
    cart.manualDiscountPence = 100;
    cart.discountLabel = "Staff";
    cart.giftCardId = "g";
    cart.giftCardPence = 200;
    cart.giftCardLast4 = "1234";

    // The id and the clear flag are given together and the flag wins. The loyalty account and the
    // redemption go with the customer, while the manual discount stays. Designated initializers
    // must follow the order in which the members are declared, so a new one cannot be put just
    // anywhere in these lists.
    const PosCartState noCustomer = cart.copyWith({.customerId = "c2", .clearCustomer = true});
    EXPECT_EQ(noCustomer.customerId, std::nullopt);
    EXPECT_EQ(noCustomer.customerName, std::nullopt);
    EXPECT_EQ(noCustomer.customerEmail, std::nullopt);
    EXPECT_EQ(noCustomer.loyaltyAccount, std::nullopt);
    EXPECT_EQ(noCustomer.redeemPence, 0);
    EXPECT_EQ(noCustomer.redeemPointsSpent, 0);
    EXPECT_EQ(noCustomer.manualDiscountPence, 100);

    const PosCartState cleared = cart.copyWith({.clearDiscount = true, .clearRedemption = true, .clearGiftCard = true});
    // Starting from a full copy makes the equality check strict: if clearing touched a field not
    // reset here, such as the customer, the comparison would fail.
    PosCartState expected = cart;
    expected.manualDiscountPence = 0;
    expected.discountLabel.reset();
    expected.redeemPence = 0;
    expected.redeemPointsSpent = 0;
    expected.giftCardId.reset();
    expected.giftCardPence = 0;
    expected.giftCardLast4.reset();
    EXPECT_EQ(cleared, expected);

    // Members left out of the change keep their old value, so a new name alone leaves the old
    // email in place.
    const PosCartState changed = cart.copyWith({.customerName = "Bea", .giftCardPence = 50});
    EXPECT_EQ(changed.customerName, "Bea");
    EXPECT_EQ(changed.customerEmail, "ann@example.com");
    EXPECT_EQ(changed.giftCardPence, 50);
}

TEST(PosCartState, JsonKeepsItsKeyOrderAndRoundTripsWithoutTheAccount)
{
    PosCartState cart = cartOf({{4.99, 3}});
    cart.items[0].imageUrl = "https://cdn.example/g.png";
    cart.items[0].sourceLocationId = "gid://shopify/Location/1";
    // The quantity is not set here, and the 1 in the expected text is its default.
    PosCartItem custom;
    custom.variantId = "custom:6f1c";
    custom.productTitle = "Corkage";
    custom.variantTitle = "Custom";
    custom.unitPrice = 2.5;
    custom.isCustom = true;
    custom.excludedFromDiscount = true;
    cart.items.append(custom);
    cart.customerId = "gid://shopify/Customer/9";
    cart.manualDiscountPercent = 12.5;
    // Set so that the text can show the account is left out of the JSON.
    cart.loyaltyAccount = LoyaltyAccount{"gid://shopify/Customer/9", "Ann", std::nullopt, 5, 0, QDateTime()};

    const QByteArray text = cart.toJsonText();
    // Compared byte for byte, so key order and spacing count, and absent values must be written as
    // null instead of being dropped. QJsonObject keeps its keys sorted by name, so building the
    // text through one would change this order.
    EXPECT_EQ(text,
        R"({"items":[{"variantId":"gid://shopify/ProductVariant/1","productTitle":"Line","variantTitle":"Default Title",)"
        R"("unitPrice":4.99,"quantity":3,"imageUrl":"https://cdn.example/g.png","sourceLocationId":"gid://shopify/Location/1",)"
        R"("isCustom":false,"excludedFromDiscount":false},{"variantId":"custom:6f1c","productTitle":"Corkage",)"
        R"("variantTitle":"Custom","unitPrice":2.5,"quantity":1,"imageUrl":null,"sourceLocationId":null,"isCustom":true,)"
        R"("excludedFromDiscount":true}],"customerId":"gid://shopify/Customer/9","customerName":null,"customerEmail":null,)"
        R"("manualDiscountPence":0,"manualDiscountPercent":12.5,"discountLabel":null,"redeemPointsSpent":0,)"
        R"("redeemPence":0,"giftCardId":null,"giftCardPence":0,"giftCardLast4":null})");
    // The account is not in the text and cannot come back, so it is removed before the whole carts
    // are compared.
    PosCartState expected = cart;
    expected.loyaltyAccount.reset();
    EXPECT_EQ(PosCartState::fromJsonText(text), expected);
}

TEST(PosCartState, LenientAndFailingReads)
{
    // An entry that is no object, like the 7, is skipped, and missing keys take defaults.
    // Fractions are cut towards zero: 2.7 gives 2 and -20.5 gives -20, where rounding down would
    // give -21.
    const PosCartState read = PosCartState::fromJsonText(R"({"items": [
        {"variantId": "v1"}, 7, {"variantId": "v2", "quantity": 2.7, "unitPrice": 3}],
        "manualDiscountPence": 150.9, "giftCardPence": -20.5})");
    // Stops the test here if the count is off, since the lines below index into the list.
    ASSERT_EQ(read.items.size(), 2);
    EXPECT_EQ(read.items[0].quantity, 1);
    EXPECT_EQ(read.items[0].productTitle, "");
    EXPECT_EQ(read.items[0].variantTitle, "Default Title");
    EXPECT_EQ(read.items[0].unitPrice, 0);
    EXPECT_FALSE(read.items[0].isCustom);
    EXPECT_EQ(read.items[1].quantity, 2);
    EXPECT_EQ(read.manualDiscountPence, 150);
    EXPECT_EQ(read.giftCardPence, -20);
    EXPECT_EQ(PosCartState::fromJsonText("{}"), PosCartState());

    // Leniency ends at a present value of the wrong kind: the text "2" is not taken as a number,
    // nor 1 as a flag. One line without a variant id fails the whole cart, unlike a stray number
    // among the items.
    const char* unreadable[] = {
        "not json",
        "[]",
        R"({"items": {}})",
        R"({"items": [{"productTitle": "no id"}]})",
        R"({"items": [{"variantId": "v", "quantity": "2"}]})",
        R"({"items": [{"variantId": "v", "isCustom": 1}]})",
        R"({"manualDiscountPence": "100"})",
        R"({"customerId": 42})",
    };
    for (const char* text : unreadable)
        EXPECT_THROW(PosCartState::fromJsonText(text), Error) << text;
}

// The default variant title is left out, a real one is joined with a dash, and a custom item shows
// its product title alone even when a variant title is set.
TEST(PosCartItem, DisplayTitles)
{
    PosCartItem item;
    item.productTitle = "Gin";
    EXPECT_EQ(item.displayTitle(), "Gin");
    item.variantTitle = "70cl";
    EXPECT_EQ(item.displayTitle(), QString("Gin \u2014 70cl"));
    item.isCustom = true;
    EXPECT_EQ(item.displayTitle(), "Gin");
}

// The subtotal is 6000 + 2500 + 400 = 8900 and the reduction 500 + 120 = 620, which leaves 8280.
// The gift card offers 100000 and covers all of it, so the charge is 0.
TEST(PosCartState, OrderLinesAndTheTillSalesHandOff)
{
    PosCartState cart = cartOf({{30.00, 2}, {25.00, 1, true}});
    cart.items[0].variantTitle = "70cl";
    cart.items[0].sourceLocationId = "gid://shopify/Location/bar";
    cart.items[1].productTitle = "Kestrel Gift Card";
    PosCartItem custom;
    custom.variantId = "custom:1";
    custom.productTitle = "Corkage";
    custom.variantTitle = "Custom";
    custom.unitPrice = 4;
    custom.isCustom = true;
    cart.items.append(custom);
    cart.customerId = "gid://shopify/Customer/9";
    cart.customerName = "Ann";
    cart.manualDiscountPence = 500;
    cart.discountLabel = "";
    cart.redeemPence = 120;
    cart.redeemPointsSpent = 120;
    cart.giftCardId = "gid://shopify/GiftCard/3";
    cart.giftCardPence = 100000;
    cart.giftCardLast4 = "x7Q2";

    // The location passed in is a fallback: the first line keeps its own source location and the
    // second takes the shop's. The custom line gets neither a location nor a variant id, because
    // its "custom:" id names no product variant.
    const QList<DraftOrderLineItem> lines = cart.toDraftOrderLineItems("gid://shopify/Location/shop");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], (DraftOrderLineItem{"pending", QString("Line \u2014 70cl"), 2, "gid://shopify/ProductVariant/1",
                            30.0, "GBP", "gid://shopify/Location/bar"}));
    EXPECT_EQ(lines[1].locationId, "gid://shopify/Location/shop");
    EXPECT_EQ(lines[2], (DraftOrderLineItem{"pending", "Corkage", 1, std::nullopt, 4.0, "GBP", std::nullopt}));

    const PosPaymentArgs args = PosPaymentArgs::forTillSale(cart, "gid://shopify/Location/shop");
    EXPECT_EQ(args.lineItems, lines);
    EXPECT_EQ(args.draftOrder, std::nullopt);
    EXPECT_TRUE(args.clearCart);
    EXPECT_EQ(args.subtotalPence, 8900);
    EXPECT_EQ(args.reductionPence, 620);
    EXPECT_EQ(args.reductionLabel, "Discount + Loyalty (120 pts)");
    EXPECT_EQ(args.redeemPointsSpent, 120);
    EXPECT_EQ(args.giftCardPence, 8280); // what applies, not what was asked
    EXPECT_EQ(args.giftCardLast4, "x7Q2");
    // Only the 25.00 line counts here, the one titled as a gift card and excluded from the
    // discount.
    EXPECT_EQ(args.giftCardSalePence, 2500);
    EXPECT_EQ(args.customerName, "Ann");
    EXPECT_EQ(args.saleValuePence(), 8280);
    EXPECT_EQ(args.amountToChargePence(), 0);
}

TEST(PosCartState, ReductionLabels)
{
    PosCartState cart = cartOf({{10.00, 1}});
    EXPECT_EQ(tillReductionLabel(cart), std::nullopt);
    cart.manualDiscountPence = 100;
    cart.discountLabel = "Staff";
    EXPECT_EQ(tillReductionLabel(cart), "Staff");
    cart.redeemPence = 50;
    cart.redeemPointsSpent = 5;
    EXPECT_EQ(tillReductionLabel(cart), "Staff + Loyalty (5 pts)");
    // The label "Staff" is still set, but without a discount amount it is not shown. The amounts
    // decide which parts appear.
    cart.manualDiscountPence = 0;
    EXPECT_EQ(tillReductionLabel(cart), "Loyalty (5 pts)");
}

} // namespace
