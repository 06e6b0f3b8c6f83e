#include "till_fixture.h"

#include "providers/pos_cart_provider.h"
#include "screens/pos/custom_sale_dialog.h"
#include "screens/pos/discount_dialog.h"
#include "screens/pos/redeem_points_dialog.h"
#include "screens/pos/till_dialog_parts.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processUntil;

namespace {

// What the dialogs can change of a cart, in one line.
QString summary(const PosCartState& cart)
{
    QStringList lines;
    for (const PosCartItem& item : cart.items)
        lines.append(QStringLiteral("%1 x%2 @%3").arg(item.productTitle).arg(item.quantity).arg(item.unitPence()));
    return QStringLiteral("%1 | off %2p %3% '%4' | points %5p %6")
        .arg(lines.join(", "))
        .arg(cart.manualDiscountPence)
        .arg(cart.manualDiscountPercent)
        .arg(cart.discountLabel.value_or("-"))
        .arg(cart.redeemPence)
        .arg(cart.redeemPointsSpent);
}

class TillDialogs : public test::TillFixture {};

TEST_F(TillDialogs, EachDialogTakesWhatItsRulesAllowAndLeavesTheCartAsItWasOtherwise)
{
    enum class Kind { discount, custom, points };
    struct Row {
        const char* name;
        Kind kind;
        const char* amount; // typed key by key, so the amount rule applies
        const char* error; // "" when accepted
        const char* after; // the cart's summary once accepted
        bool percent = false;
        const char* description = "";
        const char* qty = nullptr; // nullptr keeps the field as it opened
    };
    const char* const before = "Gin x1 @1000 | off 0p 0% '-' | points 0p 0";
    const Row rows[] = {
        {"10 in percent mode", Kind::discount, "10", "", "Gin x1 @1000 | off 0p 10% '' | points 0p 0", true},
        {"5.5 in amount mode", Kind::discount, "5.5", "", "Gin x1 @1000 | off 550p 0% '' | points 0p 0"},
        {"100 percent is accepted", Kind::discount, "100", "", "Gin x1 @1000 | off 0p 100% '' | points 0p 0", true},
        {"100.01 percent is refused", Kind::discount, "100.01", "A percentage cannot exceed 100%.", before, true},
        {"zero", Kind::discount, "0", "Enter an amount greater than zero.", before},
        {"empty", Kind::discount, "", "Enter an amount greater than zero.", before},
        {"a lone point does not parse", Kind::discount, ".", "Enter an amount greater than zero.", before},
        {"letters and a third decimal are dropped as typed", Kind::discount, "1a2.345", "",
            "Gin x1 @1000 | off 1234p 0% '' | points 0p 0"},
        {"a blank description is refused before the price", Kind::custom, "", "Enter a description.", before, false, "  "},
        {"a price of 0", Kind::custom, "0", "Enter a price greater than £0.", before, false, "Wrap"},
        {"a price that does not parse", Kind::custom, ".", "Enter a price greater than £0.", before, false, "Wrap"},
        {"an empty quantity adds one", Kind::custom, "2.50", "",
            "Gin x1 @1000, Wrap x1 @250 | off 0p 0% '-' | points 0p 0", false, " Wrap ", ""},
        {"a quantity of 0 adds one", Kind::custom, "2.50", "",
            "Gin x1 @1000, Wrap x1 @250 | off 0p 0% '-' | points 0p 0", false, "Wrap", "0"},
        {"a quantity of 3", Kind::custom, "1", "", "Gin x1 @1000, Wrap x3 @100 | off 0p 0% '-' | points 0p 0", false,
            "Wrap", "3"},
        {"250 points at 0.01 allow 250p", Kind::points, "2.50", "", "Gin x1 @1000 | off 0p 0% '-' | points 250p 250"},
        {"1.01 costs 101 points", Kind::points, "1.01", "", "Gin x1 @1000 | off 0p 0% '-' | points 101p 101"},
        {"above the points' worth", Kind::points, "3.00", "Maximum is £2.50.", before},
        {"points figure that does not parse", Kind::points, ".", "Enter a valid amount.", before},
        {"0 is accepted and redeems nothing", Kind::points, "0", "", before},
    };

    addGin(10.0);
    setPointValue(0.01);
    attachWithAccount(kAnn, "Ann", 250);
    showPanel(CartSection::full, true);
    const PosCartState start = cart().state();
    ASSERT_EQ(summary(start), before);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cart().restore(start);
        QDialog* dialog = nullptr;
        QLineEdit* amount = nullptr;
        std::function<QString()> error;
        std::function<void()> submit;
        switch (row.kind) {
        case Kind::discount: {
            press("discountButton");
            auto* d = openDialog<DiscountDialog>();
            ASSERT_NE(d, nullptr);
            if (row.percent)
                d->percentToggle()->click();
            amount = d->amountField();
            error = [d] { return d->errorText(); };
            submit = [d] { d->applyButton()->click(); };
            dialog = d;
            break;
        }
        case Kind::custom: {
            press("customButton");
            auto* d = openDialog<CustomSaleDialog>();
            ASSERT_NE(d, nullptr);
            d->descriptionField()->setText(row.description);
            if (row.qty)
                d->qtyField()->setText(row.qty);
            amount = d->priceField();
            error = [d] { return d->errorText(); };
            submit = [d] { d->addButton()->click(); };
            dialog = d;
            break;
        }
        case Kind::points: {
            press("loyaltyChip");
            auto* d = openDialog<RedeemPointsDialog>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->amountField()->text(), "2.50") << "it opens on the most the points may pay";
            amount = d->amountField();
            error = [d] { return d->errorText(); };
            submit = [d] { d->redeemButton()->click(); };
            dialog = d;
            break;
        }
        }
        amount->clear();
        QTest::keyClicks(amount, row.amount);
        submit();
        EXPECT_EQ(error(), row.error);
        EXPECT_EQ(dialog->isVisible(), QString(row.error).isEmpty() == false);
        EXPECT_EQ(summary(cart().state()), row.after);
        if (dialog->isVisible())
            dialog->reject();
        processUntil([] { return false; }, 1);
    }
}

TEST_F(TillDialogs, TheDiscountDialogReopensOnWhatIsAppliedAndOffersRemoveOnlyThen)
{
    struct Row {
        const char* name;
        qint64 fixed;
        double percent;
        const char* text;
        bool percentMode;
        bool remove;
    };
    const Row rows[] = {
        {"12.5 percent", 0, 12.5, "12.5", true, true},
        {"10 percent", 0, 10, "10", true, true},
        {"five pounds", 500, 0, "5.00", false, true},
        {"none", 0, 0, "", false, false},
    };
    addGin(30.0);
    showPanel(CartSection::full, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cart().applyManualDiscount(row.fixed, "Staff", row.percent);
        press("discountButton");
        auto* d = openDialog<DiscountDialog>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->amountField()->text(), row.text);
        EXPECT_EQ(d->percentMode(), row.percentMode);
        EXPECT_EQ(d->reasonField()->text(), "Staff");
        EXPECT_EQ(d->removeButton()->isVisible(), row.remove);
        if (row.remove) {
            d->removeButton()->click();
            EXPECT_EQ(cart().state().discountPence(), 0);
        } else {
            d->reject();
        }
        processUntil([] { return false; }, 1);
    }
}

TEST_F(TillDialogs, PointsWithoutAPointValueOnlyExplainAndTheMaximumFollowsThePayable)
{
    addGin(20.0);
    attachWithAccount(kAnn, "Ann", 400);
    showPanel(CartSection::full, true);
    press("loyaltyChip");
    auto* d = openDialog<RedeemPointsDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->amountField(), nullptr);
    ASSERT_NE(d->explanation(), nullptr);
    EXPECT_EQ(d->explanation()->text(),
        "This customer has 400 points, but no point value is set. Set a loyalty point value in Settings → Accounting & "
        "Tax to redeem points.");
    EXPECT_EQ(d->cancelButton()->text(), "Close");
    d->reject();
    processUntil([] { return false; }, 1);

    // Subtotal £20, £5 off and £3 already redeemed: the points may still cover £15, and
    // the dialog reopens on the £3 applied.
    setPointValue(0.05);
    cart().applyManualDiscount(500, std::nullopt, 0);
    cart().applyLoyaltyRedemption(300, 60);
    press("loyaltyChip");
    d = openDialog<RedeemPointsDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->maximum(), 1500);
    EXPECT_EQ(d->amountField()->text(), "3.00");
    EXPECT_EQ(d->balanceLine()->text(), "Balance: 400 points (worth £20.00)");
    EXPECT_EQ(d->usesLine()->text(), "Uses 60 of 400 points  ·  max £15.00");
    EXPECT_TRUE(d->removeButton()->isVisible());
    d->removeButton()->click();
    EXPECT_EQ(cart().state().redeemPence, 0);
}

TEST(RedeemPointsRules, DecimalPointValuesGiveTheWholeNumbersTheyStandFor)
{
    EXPECT_EQ(RedeemPointsDialog::maximumPence(1, 0.29, 10'000), 29);
    EXPECT_EQ(RedeemPointsDialog::pointsFor(29, 100, 0.29), 1);
    EXPECT_EQ(RedeemPointsDialog::pointsFor(30, 100, 0.29), 2);
    EXPECT_EQ(RedeemPointsDialog::maximumPence(-40, 0.01, 1000), 0) << "an overdrawn balance pays nothing";
    EXPECT_EQ(RedeemPointsDialog::maximumPence(250, 0.01, 100), 100);
}

} // namespace
