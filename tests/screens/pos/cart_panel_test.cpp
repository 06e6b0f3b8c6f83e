/*
 * Drives a cart panel with clicks and key presses, and checks both the texts it shows and the cart
 * state behind them. A test fills the cart through cart(), has showPanel build the panel for one
 * section, finds widgets by object name, then reads the state again. The panel, the cart, the
 * parked carts and the providers all hang on the container, so a change made through one is
 * expected to show in the others. Effects that arrive through the event loop are waited for with
 * settle, or with processUntil where there is a condition to name. Catalogue and bar location are
 * set before the panel that is to use them is built.
 */
#include "till_fixture.h"

#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_search_providers.h"
#include "screens/pos/bar_item_picker_dialog.h"
#include "screens/pos/cart_line_row.h"
#include "screens/pos/parked_cart_dialogs.h"
#include "screens/pos/variant_picker_dialog.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/clamped_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processUntil;

namespace {

// The condition never holds, so the wait can end only through its limit. Use it where there is no
// single condition to wait for; where there is one, pass that to processUntil instead, as the
// loyalty and stock tests do.
void settle() { processUntil([] { return false; }, 5); }

// Leaving barStock out gives a variant with no inventory level, which is not the same as a level
// of 0. The price stays text, so that a test can also pass one that does not parse.
ProductVariant variant(const QString& id, const QString& title, const QString& price, std::optional<qint64> barStock = {})
{
    ProductVariant v;
    v.id = id;
    v.title = title;
    v.price = price;
    // Asks whether a count was given, not whether it is above zero: the lager's Pint passes 0 and
    // must still get a level, or it could not show "0 in stock".
    if (barStock)
        v.inventoryLevels.append({QStringLiteral("gid://shopify/Location/2"), QStringLiteral("Bar"), *barStock, *barStock});
    return v;
}

// Adds lookups by cart line to the till fixture. Both skip hidden rows, so that a row which has
// been replaced but still exists as a child of the panel is not taken for a line.
class CartPanelTest : public test::TillFixture {
protected:
    // The titles of the lines, top to bottom.
    QStringList lineTitles() const
    {
        // findChildren follows the object tree, which says nothing about the order on screen, so
        // the rows are sorted by position before their titles are read.
        QList<CartLineRow*> rows = panel->findChildren<CartLineRow*>();
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
            // Mapping to the window puts both rows in the same coordinates; a plain y() would be
            // relative to each row's own parent.
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList out;
        for (const CartLineRow* row : rows) {
            // Reads the label's full text, so a title that is cut short to fit still compares
            // whole.
            if (row->isVisible())
                out.append(row->findChild<ui::ClampedLabel*>("lineTitle")->fullText());
        }
        return out;
    }
    // Returns null when no visible row holds the variant, so call it for a line known to be shown
    // or check the result. Look the button up again after each change to the cart rather than
    // keeping the pointer, since the rows can be built anew.
    QAbstractButton* lineButton(const QString& variantId, const QString& name) const
    {
        for (CartLineRow* row : panel->findChildren<CartLineRow*>()) {
            if (row->variantId() == variantId && row->isVisible())
                return row->findChild<QAbstractButton*>(name);
        }
        return nullptr;
    }
};

// The display order is the reverse of the state order: Gin is added first, so it stays items[0]
// while it is shown at the bottom. A second gin raises the quantity of that line instead of making
// a new one, and therefore does not move it up.
TEST_F(CartPanelTest, TheWideListPutsTheNewestLineOnTopAndAnAddedUnitStaysInPlace)
{
    showPanel(CartSection::cartOnly);
    EXPECT_TRUE(shows("emptyCart"));
    addGin();
    cart().addItem("Rum", kShop, kRum, "Default Title", 25.0, std::nullopt);
    // The tags in the title must come back unchanged in lineTitles, which shows that a title typed
    // at the till is not read as markup.
    cart().addCustomItem("<b>Wrap</b>", 1, 2.0);
    EXPECT_EQ(lineTitles(), (QStringList{"<b>Wrap</b>", "Rum", "Gin — 70cl"}));
    addGin();
    EXPECT_EQ(lineTitles(), (QStringList{"<b>Wrap</b>", "Rum", "Gin — 70cl"}));
    EXPECT_EQ(cart().state().items[0].quantity, 2);
    EXPECT_FALSE(shows("cartActionBar")) << "the wide cart column holds no actions";

    // "−" at quantity 1 removes the line; "+" and "−" step the quantity.
    lineButton(kRum, "qtyMinus")->click();
    settle();
    EXPECT_EQ(lineTitles(), (QStringList{"<b>Wrap</b>", "Gin — 70cl"}));
    lineButton(kGin, "qtyPlus")->click();
    settle();
    EXPECT_EQ(cart().state().items[0].quantity, 3);
    // Three gins at £10.00 and one wrap at £2.00; the rum's £25.00 went with its line.
    EXPECT_EQ(shownText("amountDue"), "£32.00");
    lineButton(kGin, "removeLine")->click();
    settle();
    EXPECT_EQ(lineTitles(), QStringList{"<b>Wrap</b>"});
}

// Puts each kind of discount on one £40.00 line and compares three places that word it
// differently: the phone cart's discount row, the footer breakdown and the status row of the
// actions section.
TEST_F(CartPanelTest, APhoneCartShowsItsDiscountKindsAndTheFooterBreakdown)
{
    // A discount is either fixed, in pence, or a percentage, with the other left at 0. The three
    // expected texts differ: 12.5 with "Staff" reads "12.5% off • Staff" in the row, "12.5% off"
    // in the status and "Discount — Staff" in the footer, while a labelled fixed amount shows its
    // label alone in the first two.
    struct Row {
        const char* name;
        qint64 fixed;
        double percent;
        const char* label;
        const char* rowKind;
        const char* statusKind;
        const char* breakdown;
    };
    const Row rows[] = {
        {"a share with a label", 0, 12.5, "Staff", "12.5% off • Staff", "12.5% off", "Discount — Staff"},
        {"a whole share", 0, 10, "", "10% off", "10% off", "Discount"},
        {"a fixed amount without a label", 250, 0, "", "Fixed amount", "Fixed amount", "Discount"},
        {"a fixed amount with a label", 250, 0, "Damaged", "Damaged", "Damaged", "Discount — Damaged"},
    };
    addGin(40.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the discount of the row before, so the cart leaves the loop with the last one,
        // 250 pence. The amounts checked after the loop depend on that: a row added at the end of
        // the table would change them.
        cart().applyManualDiscount(row.fixed, QString(row.label), row.percent);
        showPanel(CartSection::full, true);
        EXPECT_EQ(shownText("discountRowKind"), row.rowKind);
        EXPECT_EQ(shownText("discountLabel"), row.breakdown);
        EXPECT_EQ(shownText("subtotalAmount"), "£40.00");
        showPanel(CartSection::actions);
        EXPECT_EQ(shownText("statusDiscountKind"), row.statusKind);
    }
    showPanel(CartSection::full, true);
    // The sign is U+2212, the true minus, not a hyphen; the texts would not compare equal with a
    // hyphen. £40.00 less £2.50 leaves the £37.50 below.
    EXPECT_EQ(shownText("discountRowAmount"), "\u2212£2.50");
    EXPECT_EQ(shownText("discountAmount"), "\u2212£2.50");
    EXPECT_EQ(shownText("amountDue"), "£37.50");

    // Every line excluded: the discount computes to 0 and its rows go, but the toggles
    // stay so that a line can be included again.
    lineButton(kGin, "excludeToggle")->click();
    settle();
    EXPECT_EQ(cart().state().discountPence(), 0);
    EXPECT_FALSE(shows("discountRow"));
    EXPECT_FALSE(shows("subtotalLabel"));
    EXPECT_TRUE(shows("noDiscount"));
    // Asserted because the next line dereferences the result. The toggle is looked up afresh after
    // the click, and its tooltip now offers the opposite action.
    ASSERT_NE(lineButton(kGin, "excludeToggle"), nullptr);
    EXPECT_EQ(lineButton(kGin, "excludeToggle")->toolTip(), "Include in discount");
    showPanel(CartSection::actions);
    EXPECT_FALSE(shows("statusDiscountKind"));
    EXPECT_FALSE(shows("cartStatusRow")) << "no customer and no discount";
}

// Shows two panels over one container at the same time, so that a single change of customer can be
// checked in the status row and in the phone cart before and after the account loads.
TEST_F(CartPanelTest, CustomerPointsShowOnceTheAccountIsLoadedAndNamesArePlainText)
{
    showPanel(CartSection::actions);
    auto* phone = new CartPanel(*container, CartSection::full, true, &window);
    phone->show();
    settle();
    // A widget that does not exist and one that is hidden both count as not shown, so the checks
    // hold whichever way the panel leaves a part out.
    auto phoneShows = [phone](const QString& name) {
        const QWidget* w = phone->findChild<QWidget*>(name);
        return w && w->isVisible();
    };
    addGin();
    // The account is put in place before the customer is set, so that the load started by
    // setCustomer finds it. No events are processed between setCustomer and the checks that
    // follow, which is what makes the state before loading visible; a settle() here could let the
    // 120 points arrive too early.
    setAccount(kAnn, 120);
    cart().setCustomer(kAnn, "<i>Ann</i>", std::nullopt);
    // Until the account arrives: 0 in the status row, no points on the customer row and
    // no loyalty chip.
    EXPECT_EQ(shownText("statusCustomerName"), "<i>Ann</i>");
    EXPECT_EQ(panel->findChild<QLabel*>("statusCustomerName")->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownText("statusPoints"), "0 loyalty pts");
    EXPECT_TRUE(phoneShows("customerRow"));
    EXPECT_FALSE(phoneShows("customerRowPoints"));
    EXPECT_FALSE(phoneShows("loyaltyChip"));

    // Waits for the account in the cart state, not for a text, so a panel that fails to follow the
    // state shows up as a wrong text and not as a timeout.
    ASSERT_TRUE(processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
    EXPECT_EQ(shownText("statusPoints"), "120 loyalty pts");
    EXPECT_EQ(phone->findChild<QLabel*>("customerRowPoints")->text(), "120 loyalty pts");
    EXPECT_TRUE(phoneShows("loyaltyChip"));
    // The second panel belongs to the window and would otherwise live on beside the one built
    // next.
    delete phone;

    showPanel(CartSection::full, true);
    EXPECT_EQ(panel->findChild<QToolButton*>("customerButton")->text(), "<i>Ann</i>");
    press("detachCustomer");
    settle();
    EXPECT_EQ(cart().state().customerId, std::nullopt);
    EXPECT_FALSE(shows("customerRow"));
    EXPECT_EQ(panel->findChild<QToolButton*>("customerButton")->text(), "Add Customer");
}

// The amount is in pence: 500 off a £20.00 gin leaves £15.00 to pay. The wording of the total
// follows the amount, not the mere presence of a card.
TEST_F(CartPanelTest, GiftCardTenderShowsItsLastCharactersAndToPayOnlyFromAPenny)
{
    addGin(20.0);
    showPanel(CartSection::cartOnly);
    EXPECT_EQ(shownText("totalLabel"), "Total");
    // With no last characters known, the label is the bare "Gift card", without the dots that go
    // before them.
    cart().applyGiftCardTender("gid://shopify/GiftCard/1", "", 500);
    EXPECT_EQ(shownText("giftCardLabel"), "Gift card");
    EXPECT_EQ(shownText("giftCardAmount"), "\u2212£5.00");
    EXPECT_EQ(shownText("totalLabel"), "To pay");
    EXPECT_EQ(shownText("amountDue"), "£15.00");
    cart().applyGiftCardTender("gid://shopify/GiftCard/1", "AB12", 500);
    EXPECT_EQ(shownText("giftCardLabel"), "Gift card ••AB12");
    // A card with an amount of 0 pays nothing, so the total goes back to "Total" and the gift card
    // row disappears although an id was passed.
    cart().applyGiftCardTender("gid://shopify/GiftCard/1", "AB12", 0);
    EXPECT_EQ(shownText("totalLabel"), "Total");
    EXPECT_FALSE(shows("giftCardLabel"));
    // Applied again because the amount of 0 took the row away, and the clear button needs a tender
    // to clear.
    cart().applyGiftCardTender("gid://shopify/GiftCard/1", "AB12", 500);
    press("giftCardClear");
    settle();
    EXPECT_EQ(cart().state().giftCardId, std::nullopt);
}

// The button needs three things at once: a line in the cart, an action to run and a panel that is
// not busy. The test takes them away one at a time.
TEST_F(CartPanelTest, CheckoutRunsTheTillsActionOnlyWithLinesAndWhileNotBusy)
{
    showPanel(CartSection::cartOnly);
    int runs = 0;
    // Set while the cart is still empty, so the disabled button below can be put down to the
    // missing lines and not to a missing action.
    panel->setCheckoutAction([&] { ++runs; });
    EXPECT_FALSE(panel->checkoutButton()->isEnabled()) << "an empty cart";
    addGin();
    ASSERT_TRUE(panel->checkoutButton()->isEnabled());
    panel->checkoutButton()->click();
    EXPECT_EQ(runs, 1);
    panel->setBusy(true);
    EXPECT_FALSE(panel->checkoutButton()->isEnabled());
    EXPECT_TRUE(panel->checkoutButton()->isBusy());
    // Busy is lifted before the action is removed. The cart still holds its line, so only the
    // empty action can explain why the button is disabled at the end.
    panel->setBusy(false);
    panel->setCheckoutAction({});
    EXPECT_FALSE(panel->checkoutButton()->isEnabled());
}

// Parks two carts, then recalls the second into an empty till and the first over a till that has
// lines. The clock is the fixture's now, moved on by 15 minutes between the two, which gives the
// times 10:00 and 10:15.
TEST_F(CartPanelTest, ParkingAndRecallingKeepEveryCartUntilItIsBack)
{
    showPanel(CartSection::full, true);
    EXPECT_FALSE(shows("recallButton"));
    addGin();
    cart().applyManualDiscount(100, "Staff", 0);
    press("parkButton");
    auto* park = openDialog<ParkCartDialog>();
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->labelField()->text(), "10:00") << "without a customer, the time now";
    // A label of blanks is stored as an empty one, and the cart is then titled from the time it
    // was parked: "Cart 10:00" in the recall list below.
    park->labelField()->setText("   ");
    park->parkButton()->click();
    settle();
    EXPECT_TRUE(cart().state().items.isEmpty());
    ASSERT_EQ(parked().state().size(), 1);
    EXPECT_EQ(parked().state()[0].label, "");
    // The discount is parked along with the lines; it is why the list shows £9.00 for one £10.00
    // gin.
    EXPECT_EQ(parked().state()[0].cart.manualDiscountPence, 100);

    // A second cart, of two units, for a customer.
    now = now.addSecs(15 * 60);
    addGin();
    addGin();
    cart().setCustomer(kAnn, "Ann", std::nullopt);
    press("parkButton");
    park = openDialog<ParkCartDialog>();
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->labelField()->text(), "Ann");
    // Return in the label field parks the cart just as the button does for the first one.
    QTest::keyClick(park->labelField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(parked().state().size(), 2);
    EXPECT_EQ(panel->findChild<QToolButton*>("recallButton")->isVisible(), true);

    press("recallButton");
    auto* recall = openDialog<RecallCartDialog>();
    ASSERT_NE(recall, nullptr);
    // The entries stand in the order they were parked, so index 0 is the cart from 10:00 and index
    // 1 is Ann's. The item count in the subtitle is in units: her single line of quantity 2 reads
    // "2 items".
    ASSERT_EQ(recall->list()->count(), 2);
    EXPECT_EQ(parkedCartTitle(recall->shown()[0]), "Cart 10:00");
    EXPECT_EQ(parkedCartSubtitle(recall->shown()[0]), "1 item  ·  £9.00  ·  10:00");
    EXPECT_EQ(parkedCartTitle(recall->shown()[1]), "Ann");
    EXPECT_EQ(parkedCartSubtitle(recall->shown()[1]), "2 items  ·  £20.00  ·  10:15");

    // Recalling into an empty cart replaces it without asking and drops the entry.
    recall->choose(1);
    settle();
    EXPECT_EQ(cart().state().customerName, "Ann");
    EXPECT_EQ(cart().state().items[0].quantity, 2);
    ASSERT_EQ(parked().state().size(), 1);

    // With lines in the till, dismissing the question keeps both carts.
    press("recallButton");
    recall = openDialog<RecallCartDialog>();
    ASSERT_NE(recall, nullptr);
    // Index 0 is the only entry left, the cart from 10:00. The till now holds Ann's two gins, so
    // this choice has to ask first.
    recall->choose(0);
    auto* ask = openDialog<QMessageBox>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), "The current cart has items. Recalling this parked cart will replace it. Continue?");
    ask->reject();
    settle();
    EXPECT_EQ(cart().state().customerName, "Ann");
    EXPECT_EQ(parked().state().size(), 1);

    press("recallButton");
    recall = openDialog<RecallCartDialog>();
    recall->choose(0);
    ask = openDialog<QMessageBox>();
    ASSERT_NE(ask, nullptr);
    // The button is found by its caption, so changing the word "Replace" means changing it here
    // too; otherwise nothing is clicked and the checks below fail.
    for (QAbstractButton* button : ask->buttons()) {
        if (button->text() == "Replace")
            button->click();
    }
    settle();
    // The first cart had no customer and a discount of 100 pence, so these two values tell it from
    // Ann's. Her cart is replaced and not parked in its turn: the parked list ends empty.
    EXPECT_EQ(cart().state().customerName, std::nullopt);
    EXPECT_EQ(cart().state().manualDiscountPence, 100);
    EXPECT_TRUE(parked().state().isEmpty());
    EXPECT_FALSE(shows("recallButton"));
}

TEST_F(CartPanelTest, DeletingTheLastParkedCartLeavesTheDialogOpenAndTheRecallButtonGoes)
{
    addGin();
    // Parks straight through the notifier, without the dialog, so the till keeps its lines and the
    // last check can tell that deleting a parked cart leaves them alone.
    parked().park(cart().state(), "Table 4");
    showPanel(CartSection::actions);
    press("recallButton");
    auto* recall = openDialog<RecallCartDialog>();
    ASSERT_NE(recall, nullptr);
    // The bin sits in the widget set on the list item, not in the item itself, so it is reached
    // through itemWidget.
    QAbstractButton* bin = recall->list()->itemWidget(recall->list()->item(0))->findChild<QAbstractButton*>("deleteParked");
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->toolTip(), "Delete");
    bin->click();
    settle();
    EXPECT_TRUE(recall->isVisible());
    EXPECT_TRUE(recall->noneLabel()->isVisible());
    EXPECT_TRUE(parked().state().isEmpty());
    EXPECT_FALSE(shows("recallButton"));
    EXPECT_FALSE(cart().state().items.isEmpty()) << "the till cart is untouched";
}

// Goes through the bar picker three times: a product with one usable variant, a product whose
// price does not parse and a product with two variants to choose from. It ends with the stock
// badges of lines sold from the bar.
TEST_F(CartPanelTest, BarItemsComeFromTheBarLocationAndStockIsReadFromTheCatalogue)
{
    showPanel(CartSection::actions);
    press("barItemButton");
    EXPECT_EQ(panel->findChildren<BarItemPickerDialog*>().size(), 0) << "no bar products: nothing opens";

    ShopifyProduct lager;
    lager.id = "gid://shopify/Product/10";
    lager.title = "Brindle's Bar Lager";
    // The Half has no id and so cannot be sold. That leaves the Pint as the one usable variant,
    // which is why choosing the lager adds it without asking.
    lager.variants = {variant("gid://shopify/ProductVariant/10", "Pint", "5.50", 0), variant("", "Half", "3.00")};
    ShopifyProduct tonic;
    tonic.id = "gid://shopify/Product/11";
    tonic.title = "Brindle's Bar Tonic";
    tonic.variants = {variant("gid://shopify/ProductVariant/11", "Default Title", "not a price", 12)};
    // The tonic has 12 in stock but is not tracked, so no stock text may appear for it.
    tonic.variants[0].tracked = false;
    setCatalogue({lager, tonic});
    // In this test the bar location is set again after every setCatalogue and before the panel is
    // built; keep that order when adding a catalogue.
    container->notifier(barLocationIdProvider).set(kBar);
    showPanel(CartSection::actions);
    press("barItemButton");
    auto* picker = openDialog<BarItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->shown().size(), 2) << "an empty query lists every bar product";
    EXPECT_EQ(BarItemPickerDialog::stockText(*picker->shown()[0], kBar), "0 in stock");
    EXPECT_EQ(BarItemPickerDialog::stockText(*picker->shown()[1], kBar), std::nullopt) << "untracked";
    // Without a location there is nothing to count stock at, so even the tracked lager gives no
    // text, as opposed to "0 in stock".
    EXPECT_EQ(BarItemPickerDialog::stockText(*picker->shown()[0], std::nullopt), std::nullopt);
    QTest::keyClicks(picker->searchField(), "LAGER");
    ASSERT_EQ(picker->shown().size(), 1);
    // Typed after what is already in the field, giving "LAGERx", which no product matches. The
    // setText that follows replaces the whole query and brings the lager back as the only row,
    // index 0.
    QTest::keyClicks(picker->searchField(), "x");
    EXPECT_TRUE(picker->noResults()->isVisible());
    picker->searchField()->setText("lager");

    // One usable variant: added at once, sold from the bar.
    picker->choose(0);
    settle();
    ASSERT_EQ(cart().state().items.size(), 1);
    const PosCartItem& line = cart().state().items[0];
    EXPECT_EQ(line.variantId, "gid://shopify/ProductVariant/10");
    EXPECT_EQ(line.sourceLocationId, kBar);
    EXPECT_EQ(line.unitPence(), 550);

    press("barItemButton");
    picker = openDialog<BarItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    // A newly opened picker has an empty query and lists both products again, so index 1 is the
    // tonic.
    picker->choose(1);
    settle();
    ASSERT_EQ(cart().state().items.size(), 2);
    EXPECT_EQ(cart().state().items[1].unitPence(), 0) << "a price that does not read is 0";

    // Several usable variants: the picker, titled with the product, adds the one picked.
    ShopifyProduct cider;
    cider.id = "gid://shopify/Product/12";
    cider.title = "Brindle's Bar Cider";
    cider.variants = {variant("gid://shopify/ProductVariant/12", "Pint", "6.00"),
        variant("gid://shopify/ProductVariant/13", "Half", "3.20")};
    cart().clear();
    // Lets the saves finish before the catalogue is exchanged, so that the next part starts from a
    // cart that is settled as empty.
    cart().waitForSaves();
    setCatalogue({cider});
    container->notifier(barLocationIdProvider).set(kBar);
    showPanel(CartSection::actions);
    press("barItemButton");
    picker = openDialog<BarItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->choose(0);
    auto* variants = openDialog<VariantPickerDialog>();
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->windowTitle(), "Brindle's Bar Cider");
    ASSERT_EQ(variants->list()->count(), 2);
    // A list view takes its mouse events on the viewport, so the click is sent there, at the
    // centre of row 1. That row is the Half, whose id is expected in the cart.
    QTest::mouseClick(variants->list()->viewport(), Qt::LeftButton, {},
        variants->list()->visualRect(variants->list()->model()->index(1, 0)).center());
    settle();
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].variantId, "gid://shopify/ProductVariant/13");
    EXPECT_EQ(cart().state().items[0].sourceLocationId, kBar);
    cart().clear();
    cart().waitForSaves();
    // Brings back the two products whose stock the badges need; the cider catalogue knows neither
    // of them.
    setCatalogue({lager, tonic});
    container->notifier(barLocationIdProvider).set(kBar);
    cart().addItem("Brindle's Bar Lager", kBar, "gid://shopify/ProductVariant/10", "Pint", 5.5, std::nullopt);
    cart().addItem("Brindle's Bar Tonic", kBar, "gid://shopify/ProductVariant/11", "Default Title", 0, std::nullopt);

    // The stock badge reads the line's source location; untracked variants show none.
    showPanel(CartSection::cartOnly);
    // Two lines but one badge, as the tonic is untracked. The count takes in hidden labels too, so
    // it relies on the panel having just been built.
    ASSERT_EQ(panel->findChildren<QLabel*>("stockBadge").size(), 1);
    EXPECT_EQ(shownText("stockBadge"), "0 in stock");
}

// Runs on the fake store, with gin in the cart and rum only in the catalogue. Changing the rum
// must leave the row widget as it is; changing the gin must replace it.
TEST_F(CartPanelTest, AStockChangeRebuildsTheLinesOnlyWhenALineShowsADifferentStock)
{
    const QString shopAt = shop.addLocation("Shop");
    const QString gin = shop.product(shop.addProduct("Kestrel Gin", {"30.00"})).variantIds[0];
    const QString rum = shop.product(shop.addProduct("Harbour Rum", {"25.00"})).variantIds[0];
    shop.stock(shop.variant(gin).itemId, shopAt, 7);
    // Both stocks are set before startOnStore, so that they are already there when the till first
    // loads the catalogue.
    shop.stock(shop.variant(rum).itemId, shopAt, 5);
    startOnStore();
    cart().addItem("Kestrel Gin", shopAt, gin, "Default Title", 30.0, std::nullopt);
    showPanel(CartSection::cartOnly);
    ASSERT_EQ(shownText("stockBadge"), "7 in stock");
    // Turns null by itself if the row is deleted. A replaced row may be deleted or merely hidden,
    // so the checks ask for both: the pointer is set and the row is visible.
    const QPointer<CartLineRow> row = panel->findChild<CartLineRow*>();
    const auto cachedStock = [&](const QString& variantId) -> std::optional<qint64> {
        const state::AsyncValue<CachedCatalogue> cached = container->read(cachedCatalogueProvider);
        // Until the cached catalogue has a value the loop runs over an empty one, and the lambda
        // returns no stock instead of failing, so it can be polled.
        for (const ProductRecord& product : cached.hasValue() ? cached.valueOrNull()->all : Catalogue()) {
            for (const ProductVariant& v : product->variants) {
                if (v.id == variantId)
                    return v.availableAt(shopAt);
            }
        }
        return std::nullopt;
    };

    ProductsNotifier& products = container->notifier(productsProvider);
    products.updateStockLocally(shop.variant(rum).itemId, shopAt, 3);
    // The change must have reached the cached catalogue before the row is checked. Without this
    // wait the row could pass as untouched only because nothing had arrived yet.
    ASSERT_TRUE(processUntil([&] { return cachedStock(rum) == 3; }));
    settle();
    EXPECT_TRUE(row && row->isVisible()) << "a product not in the cart changed: the lines stay as built";

    // From 7 to 4, for the variant the cart does hold, so the badge has to change and the old row
    // has to go.
    products.updateStockLocally(shop.variant(gin).itemId, shopAt, 4);
    EXPECT_TRUE(processUntil([&] { return shownText("stockBadge") == "4 in stock"; }));
    EXPECT_FALSE(row && row->isVisible()) << "the lines are built again";
}

TEST_F(CartPanelTest, AnEmptyCartCannotTakeAGiftCardAndTheGiftCardSaleOnlyPointsTheSearch)
{
    showPanel(CartSection::full, true);
    press("redeemGiftCardButton");
    settle();
    EXPECT_TRUE(cart().state().items.isEmpty());
    // Searches the whole window and not just the panel, and matches by text, since the message may
    // be shown outside the panel.
    const QList<QLabel*> messages = window.findChildren<QLabel*>();
    const bool said = std::any_of(messages.begin(), messages.end(),
        [](const QLabel* l) { return l->isVisible() && l->text() == "Add items to the cart first."; });
    EXPECT_TRUE(said);

    // Scanning is switched on first, so that finding it off afterwards proves the button did it.
    container->notifier(posScanningProvider).set(true);
    press("giftCardButton");
    EXPECT_EQ(container->read(posProductSearchProvider), "Gift Card");
    EXPECT_FALSE(container->read(posScanningProvider));
    EXPECT_TRUE(cart().state().items.isEmpty()) << "nothing is added";
}

} // namespace
