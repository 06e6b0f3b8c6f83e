/*
 * Drives the till's discount, custom-sale, points and gift-card dialogs through a real cart panel
 * and checks what each one leaves in the cart. A test fills the cart, shows the panel, presses the
 * panel's button, finds the dialog that opened, works its widgets and then reads the cart's state.
 * The table tests keep one panel for all their rows, so a row has to set the cart itself and leave
 * its dialog closed before the next begins. Lookups and closing dialogs finish in the event loop,
 * which is why the tests run it between steps.
 */
#include "till_fixture.h"

#include "providers/online_store/shopify_client_provider.h"
#include "providers/pos/pos_cart_provider.h"
#include "screens/pos/custom_sale_dialog.h"
#include "screens/pos/discount_dialog.h"
#include "screens/pos/gift_card_redeem_dialog.h"
#include "screens/pos/redeem_points_dialog.h"
#include "screens/pos/till_dialog_parts.h"
#include "services/online_store/shopify_client.h"
#include "support/wait.h"
#include "widgets/code_capture_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processUntil;

namespace {

// The expected wording of the messages beside the amount field. A text such as "." gets the first,
// and a figure over the limit, such as 1234567, gets the second.
constexpr const char* kNotAnAmount = "Not an amount — type pounds and pence, such as 12.50.";
constexpr const char* kTooLarge = "Too large — the till takes at most £1,000,000.00.";

// What the dialogs can change of a cart, in one line.
QString summary(const PosCartState& cart)
{
    QStringList lines;
    for (const PosCartItem& item : cart.items)
        lines.append(QStringLiteral("%1 x%2 @%3").arg(item.productTitle).arg(item.quantity).arg(item.unitPence()));
    // A missing label or card prints as - while an empty label prints as nothing between the
    // quotes. So '-' means no label was ever set, and '' means a discount was applied without a
    // reason.
    return QStringLiteral("%1 | off %2p %3% '%4' | points %5p %6 | card %7p %8")
        .arg(lines.join(", "))
        .arg(cart.manualDiscountPence)
        .arg(cart.manualDiscountPercent)
        .arg(cart.discountLabel.value_or("-"))
        .arg(cart.redeemPence)
        .arg(cart.redeemPointsSpent)
        .arg(cart.giftCardPence)
        .arg(cart.giftCardLast4.value_or("-"));
}

class TillDialogs : public test::TillFixture {};

// Each row opens one dialog, types an amount, submits, and compares the message, whether the
// dialog stayed open, and the whole cart. Comparing the whole cart also catches a dialog that
// changes something outside its own part.
TEST_F(TillDialogs, EachDialogTakesWhatItsRulesAllowAndLeavesTheCartAsItWasOtherwise)
{
    // Picks the button to press and the dialog whose widgets fill the shared handles in the loop.
    enum class Kind { discount, custom, points, giftCard };
    struct Row {
        const char* name;
        Kind kind;
        const char* amount; // typed key by key, so the amount rule applies
        const char* error; // the dialog's error or the message beside the amount; "" when accepted
        const char* after; // the cart's summary once accepted
        // For discount rows: the percent toggle is clicked before the amount is typed.
        bool percent = false;
        const char* text = ""; // the description, or the gift card's code ("" for the usable card)
        const char* qty = nullptr; // nullptr keeps the field as it opened
        // Lowers the sale from 1000p to 800p under an open dialog, so the 10.00 that was allowed
        // when it opened is too much by the time Redeem is pressed.
        bool discountAfterChoosing = false; // £2 off once the card is chosen
    };
    // One £10 gin with nothing taken off. Refused rows must end on exactly this line.
    const char* const before = "Gin x1 @1000 | off 0p 0% '-' | points 0p 0 | card 0p -";
    // Typed text and pence are traced in the rows: "1a2.345" loses its letter and third decimal,
    // leaving 12.34 and so 1234p, while "12345678" loses its last digit, leaving 1234567, which is
    // still above 1000000. Limits come in pairs, one value on the limit and one just past it, such
    // as 100 and 100.01 percent or 10.00 and 10.01 on the card.
    const Row rows[] = {
        {"10 in percent mode", Kind::discount, "10", "", "Gin x1 @1000 | off 0p 10% '' | points 0p 0 | card 0p -", true},
        {"5.5 in amount mode", Kind::discount, "5.5", "", "Gin x1 @1000 | off 550p 0% '' | points 0p 0 | card 0p -"},
        {"100 percent is accepted", Kind::discount, "100", "", "Gin x1 @1000 | off 0p 100% '' | points 0p 0 | card 0p -", true},
        {"100.01 percent is refused", Kind::discount, "100.01", "A percentage cannot exceed 100%.", before, true},
        {"zero", Kind::discount, "0", "Enter an amount greater than zero.", before},
        {"empty", Kind::discount, "", "Enter an amount greater than zero.", before},
        {"a lone point is refused beside the field", Kind::discount, ".", kNotAnAmount, before},
        {"letters and a third decimal are dropped as typed", Kind::discount, "1a2.345", "",
            "Gin x1 @1000 | off 1234p 0% '' | points 0p 0 | card 0p -"},
        {"a blank description is refused before the price", Kind::custom, "", "Enter a description.", before, false, "  "},
        {"a price of 0", Kind::custom, "0", "Enter a price greater than £0.", before, false, "Wrap"},
        {"a price that does not parse", Kind::custom, ".", kNotAnAmount, before, false, "Wrap"},
        {"the eighth digit is dropped as typed and above £1,000,000 is refused", Kind::custom, "12345678", kTooLarge,
            before, false, "Wrap"},
        {"£1,000,000 is the most", Kind::custom, "1000000", "",
            "Gin x1 @1000, Wrap x1 @100000000 | off 0p 0% '-' | points 0p 0 | card 0p -", false, "Wrap"},
        {"an empty quantity adds one", Kind::custom, "2.50", "",
            "Gin x1 @1000, Wrap x1 @250 | off 0p 0% '-' | points 0p 0 | card 0p -", false, " Wrap ", ""},
        {"a quantity of 0 adds one", Kind::custom, "2.50", "",
            "Gin x1 @1000, Wrap x1 @250 | off 0p 0% '-' | points 0p 0 | card 0p -", false, "Wrap", "0"},
        {"a quantity of 3", Kind::custom, "1", "", "Gin x1 @1000, Wrap x3 @100 | off 0p 0% '-' | points 0p 0 | card 0p -", false,
            "Wrap", "3"},
        {"250 points at 0.01 allow 250p", Kind::points, "2.50", "", "Gin x1 @1000 | off 0p 0% '-' | points 250p 250 | card 0p -"},
        {"1.01 costs 101 points", Kind::points, "1.01", "", "Gin x1 @1000 | off 0p 0% '-' | points 101p 101 | card 0p -"},
        {"above the points' worth", Kind::points, "3.00", "Maximum is £2.50.", before},
        {"points figure that does not parse", Kind::points, ".", kNotAnAmount, before},
        {"0 is accepted and redeems nothing", Kind::points, "0", "", before},
        {"a card worth more than the sale covers the sale", Kind::giftCard, "10.00", "",
            "Gin x1 @1000 | off 0p 0% '-' | points 0p 0 | card 1000p 7788"},
        {"part of the sale", Kind::giftCard, "4.5", "", "Gin x1 @1000 | off 0p 0% '-' | points 0p 0 | card 450p 7788"},
        {"above the sale total", Kind::giftCard, "10.01", "Maximum is £10.00.", before},
        {"nothing to redeem", Kind::giftCard, "0", "Enter an amount to redeem.", before},
        {"a gift-card amount that does not parse", Kind::giftCard, ".", kNotAnAmount, before},
        {"the maximum is checked again at Redeem", Kind::giftCard, "10.00", "Maximum is £8.00.",
            "Gin x1 @1000 | off 200p 0% '' | points 0p 0 | card 0p -", false, "", nullptr, true},
        {"an unknown card", Kind::giftCard, "", "No active gift card found for “GIFT 1234 5566 0000”. Check the code and try again.",
            before, false, " GIFT 1234 5566 0000 "},
        {"a disabled card", Kind::giftCard, "", "No active gift card found for “OLDC-1234-5566-7788”. Check the code and try again.",
            before, false, "OLDC-1234-5566-7788"},
    };

    // The card holds £20 against a £10 sale, so the sale is what limits the redemption. The second
    // card differs in being disabled, and a search for it must answer as if it did not exist.
    addGiftCard("GIFT123455667788", 2000);
    addGiftCard("OLDC123455667788", 2000, false);
    addGin(10.0);
    setPointValue(0.01);
    attachWithAccount(kAnn, "Ann", 250);
    showPanel(CartSection::full, true);
    // Taken after the customer's account has arrived, so restoring it also brings back the points
    // the loyalty rows need. The summary does not show the account.
    const PosCartState start = cart().state();
    ASSERT_EQ(summary(start), before);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes whatever the previous row put in the cart, so the rows do not depend on their
        // order.
        cart().restore(start);
        QDialog* dialog = nullptr;
        // Stays null, as confirm does, when no gift card was found and there is no amount to type.
        // The steps after the switch test for that.
        QLineEdit* amount = nullptr;
        std::function<QString()> error;
        std::function<void()> submit;
        QPushButton* confirm = nullptr;
        switch (row.kind) {
        case Kind::discount: {
            press("discountButton");
            auto* d = openDialog<DiscountDialog>();
            ASSERT_NE(d, nullptr);
            // The restored cart has no discount and the dialog then opens in amount mode, so one
            // click is enough to reach percent mode.
            if (row.percent)
                d->percentToggle()->click();
            amount = d->amountField();
            error = [d] { return d->errorText(); };
            confirm = d->applyButton();
            submit = [d] { d->applyButton()->click(); };
            dialog = d;
            break;
        }
        case Kind::custom: {
            press("customButton");
            auto* d = openDialog<CustomSaleDialog>();
            ASSERT_NE(d, nullptr);
            d->descriptionField()->setText(row.text);
            // Tests the pointer, not the text: "" is still written and empties the field, while
            // nullptr leaves the quantity the dialog opened with.
            if (row.qty)
                d->qtyField()->setText(row.qty);
            amount = d->priceField();
            error = [d] { return d->errorText(); };
            confirm = d->addButton();
            submit = [d] { d->addButton()->click(); };
            dialog = d;
            break;
        }
        case Kind::points: {
            press("loyaltyChip");
            auto* d = openDialog<RedeemPointsDialog>();
            ASSERT_NE(d, nullptr);
            // 250 points at £0.01 are worth £2.50, less than the £10 sale, so the points set the
            // limit here.
            EXPECT_EQ(d->amountField()->text(), "2.50") << "it opens on the most the points may pay";
            amount = d->amountField();
            error = [d] { return d->errorText(); };
            confirm = d->redeemButton();
            submit = [d] { d->redeemButton()->click(); };
            dialog = d;
            break;
        }
        case Kind::giftCard: {
            press("redeemGiftCardButton");
            auto* d = openDialog<GiftCardRedeemDialog>();
            ASSERT_NE(d, nullptr);
            // An empty text stands for the usable card, typed in lower case with spaces. It is
            // stored as GIFT123455667788, so finding it shows that case and spaces do not matter.
            QTest::keyClicks(d->codeField(), *row.text ? row.text : "gift 1234 5566 7788");
            QTest::keyClick(d->codeField(), Qt::Key_Return);
            // The search is answered in the event loop. Before it ends, neither the error nor the
            // chosen card can be relied on.
            ASSERT_TRUE(processUntil([d] { return !d->isLookingUp(); }));
            error = [d] { return d->errorText(); };
            dialog = d;
            // The lookup has already given its error and there is nothing to redeem, so submitting
            // does nothing and that error is what gets compared.
            if (!d->selected()) {
                submit = [] {};
                break;
            }
            EXPECT_EQ(d->amountField()->text(), "10.00") << "it opens on the sale's total, below the balance";
            // Comes after the dialog has filled in 10.00 and before Redeem. The null QString still
            // counts as a label, hence '' in the expected summary.
            if (row.discountAfterChoosing)
                cart().applyManualDiscount(200, QString(), 0);
            amount = d->amountField();
            confirm = d->redeemButton();
            submit = [d] { d->redeemButton()->click(); };
            break;
        }
        }
        if (amount) {
            // The points and gift-card dialogs open with a figure already in the field, and typing
            // would add to it. With an empty row amount the field simply stays empty.
            amount->clear();
            QTest::keyClicks(amount, row.amount);
        }
        // Read before submitting, while the dialog is still open on the text just typed.
        const QString beside = amount ? errorLineText(dialog->findChild<QLabel*>("amountMessage")) : QString();
        if (confirm && amount) {
            EXPECT_EQ(confirm->isEnabled(), beside.isEmpty()) << "a refused amount keeps the button disabled";
        }
        // Clicking a disabled button does nothing in Qt, so a row refused beside the field reaches
        // the checks with the cart untouched.
        submit();
        EXPECT_EQ(beside.isEmpty() ? error() : beside, row.error);
        // An accepted entry closes the dialog; a refused one keeps it open for correction.
        EXPECT_EQ(dialog->isVisible(), QString(row.error).isEmpty() == false);
        EXPECT_EQ(summary(cart().state()), row.after);
        // A dialog left visible could be found by the next row's openDialog in place of the new
        // one.
        if (dialog->isVisible())
            dialog->reject();
        // The condition is never met, so this just runs pending events for a moment before the
        // next row.
        processUntil([] { return false; }, 1);
    }
}

TEST_F(TillDialogs, TheDiscountDialogReopensOnWhatIsAppliedAndOffersRemoveOnlyThen)
{
    // The first two values are applied to the cart, fixed in pence; the rest is what the dialog
    // must show when it opens on them.
    struct Row {
        const char* name;
        qint64 fixed;
        double percent;
        const char* text;
        bool percentMode;
        bool remove;
    };
    // Percentages come back without padding, 12.5 and 10, but pounds with two decimals: 500p reads
    // 5.00.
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
        // The label is set even in the row without a discount, so the reason must reappear there
        // while Remove stays hidden.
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
    // No point value has been set yet, so the chip still opens the dialog, but without an amount
    // field.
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
    // At £0.05 a point, 300p takes 60 points.
    cart().applyLoyaltyRedemption(300, 60);
    press("loyaltyChip");
    d = openDialog<RedeemPointsDialog>();
    ASSERT_NE(d, nullptr);
    // The £3 already redeemed is not subtracted, because a new figure would replace it: 2000 − 500
    // = 1500, not 1200. The 400 points are worth 2000p, so the amount due is the lower limit.
    EXPECT_EQ(d->maximum(), 1500);
    EXPECT_EQ(d->amountField()->text(), "3.00");
    EXPECT_EQ(d->balanceLine()->text(), "Balance: 400 points (worth £20.00)");
    EXPECT_EQ(d->usesLine()->text(), "Uses 60 of 400 points  ·  max £15.00");
    EXPECT_TRUE(d->removeButton()->isVisible());
    d->removeButton()->click();
    EXPECT_EQ(cart().state().redeemPence, 0);
}

TEST_F(TillDialogs, AGiftCardIsFoundByItsWholeCodeNeverByItsLastCharactersAlone)
{
    // The id of the £20 card, compared later with the card chosen from the list.
    const QString ann = addGiftCard("ABCDEFGHJKLM7788", 2000);
    // Another card ending alike, whose note names Ann's code: the store's search finds both.
    addGiftCard("ZZZZYYYYXXXX7788", 500, true, "Replaces ABCDEFGHJKLM7788");
    // Ends in the same four characters, but neither its code nor a note holds the code searched
    // for, so it must stay out of the matches.
    addGiftCard("QQQQRRRRSSSS7788", 900);
    addGin(12.34);
    showPanel(CartSection::full, true);
    press("redeemGiftCardButton");
    auto* d = openDialog<GiftCardRedeemDialog>();
    ASSERT_NE(d, nullptr);
    auto lookUp = [d](const QString& code) {
        d->codeField()->setText(code);
        d->lookUpButton()->click();
        EXPECT_TRUE(processUntil([d] { return !d->isLookingUp(); }));
    };
    // A failed search says why and leaves the dialog open to look up again.
    fakes::FakeShopifyStore::Fault fault;
    fault.kind = fakes::FakeShopifyStore::Fault::Kind::GraphqlErrors;
    // Fails the gift-card search by its operation name. The search further down is expected to
    // succeed with no more setup, so this fault must be used up by the first one.
    fault.match = "FindGiftCards";
    fault.messages = {"Internal error"};
    shop.inject(fault);
    // Typing alone must not search, and Return must not both submit the field and press a default
    // button. The count of one below covers both.
    QTest::keyClicks(d->codeField(), "ABCDEFGHJKLM7788");
    QTest::keyClick(d->codeField(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([d] { return !d->isLookingUp(); }));
    EXPECT_EQ(d->errorText(), "Internal error");
    EXPECT_EQ(shop.operations().count("FindGiftCards"), 1) << "one Enter, one search";
    EXPECT_FALSE(d->selected().has_value());
    EXPECT_TRUE(d->isVisible());

    // Counts requests of every kind, so the short code is shown to cause no traffic at all.
    const qsizetype before = shop.operations().size();
    lookUp(" 7788 ");
    EXPECT_EQ(d->errorText(), "No active gift card found for “7788”. Check the code and try again.");
    EXPECT_FALSE(d->selected().has_value());
    EXPECT_EQ(shop.operations().size(), before) << "four characters are never sent as a search";

    // A code read by the field's other means is put in the field and looked up at once.
    emit d->codeCapture()->codeCaptured("abcd efgh-jklm 7788");
    // The text stays as it was read, yet it matches ABCDEFGHJKLM7788, so case, spaces and hyphens
    // are ignored in the comparison.
    EXPECT_EQ(d->codeField()->text(), "abcd efgh-jklm 7788");
    ASSERT_TRUE(processUntil([d] { return !d->isLookingUp(); }));
    EXPECT_EQ(d->errorText(), "");
    // One card matches by its code and the other by its note. With two matches nothing is chosen
    // until a row is clicked, whereas a single match is taken straight away.
    ASSERT_EQ(d->matches().size(), 2);
    EXPECT_TRUE(d->findChild<QLabel*>("matchesTitle")->isVisible());
    QStringList rows;
    for (const QLabel* label : d->matchList()->findChildren<QLabel*>("matchBalance"))
        rows.append(label->text());
    EXPECT_EQ(rows, QStringList({"£20.00", "£5.00"}));
    QListWidgetItem* first = d->matchList()->item(0);
    // A list receives its mouse events on the viewport, and visualItemRect gives coordinates in
    // that same viewport.
    QTest::mouseClick(d->matchList()->viewport(), Qt::LeftButton, {}, d->matchList()->visualItemRect(first).center());
    ASSERT_TRUE(d->selected().has_value());
    EXPECT_EQ(d->selected()->id, ann);
    EXPECT_EQ(d->cardLine()->text(), "Gift card •••• 7788");
    EXPECT_EQ(d->amountField()->text(), "12.34") << "£20 on the card against a sale of £12.34";
    EXPECT_EQ(d->maximumLine()->text(), "Max £12.34 (balance or amount due, whichever is lower)");
    EXPECT_FALSE(d->codeField()->isVisible());
    EXPECT_FALSE(d->matchList()->isVisible());
    // The lower of balance and sale is stored: of 2000p and 1234p, 1234p.
    d->redeemButton()->click();
    EXPECT_EQ(cart().state().giftCardId, ann);
    EXPECT_EQ(cart().state().giftCardPence, 1234);
    EXPECT_EQ(cart().state().giftCardLast4, "7788");
    EXPECT_FALSE(d->isVisible());

    // Without a connection to the online store nothing is asked.
    restart({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    // The restart deleted the old panel and the dialogs under it, so d dangles until it is
    // assigned again below.
    showPanel(CartSection::full, true);
    press("redeemGiftCardButton");
    d = openDialog<GiftCardRedeemDialog>();
    ASSERT_NE(d, nullptr);
    const qsizetype asked = shop.operations().size();
    d->codeField()->setText("ABCD-EFGH-JKLM-7788");
    d->lookUpButton()->click();
    // Checked straight after the click without waiting, so the refusal must come at once rather
    // than from a search.
    EXPECT_EQ(d->errorText(), "Not connected to Shopify.");
    EXPECT_EQ(shop.operations().size(), asked);
}

} // namespace
