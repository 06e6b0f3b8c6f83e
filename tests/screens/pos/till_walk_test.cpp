#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/fake_shopify_store.h"
#include "models/pos_payment.h"
#include "navigation/router.h"
#include "providers/device_settings.h"
#include "providers/pos_cart_provider.h"
#include "providers/tab_manager_provider.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/pos/cart_panel.h"
#include "screens/pos/customer_picker_dialog.h"
#include "screens/pos/discount_dialog.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/pos_payment_screen.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/redeem_points_dialog.h"
#include "screens/pos/till_fixture.h"
#include "screens/pos/variant_picker_dialog.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::processUntil;

namespace {

// The whole program's till on the fake online store, in its shell in a main window.
class TillWalk : public test::TillShellFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        shopLocation = shop.addLocation("Shop");
        const QString gin = shop.addProduct("Kestrel Gin", {"30.00", "18.00"});
        shop.variant(shop.product(gin).variantIds[0]).title = "70cl";
        shop.variant(shop.product(gin).variantIds[1]).title = "35cl";
        const QString rum = shop.addProduct("Harbour Rum", {"25.00"});
        rumVariant = shop.product(rum).variantIds[0];
        shop.variant(rumVariant).barcode = "5012345678900";
        shop.addProduct("Brindle's Bar Negroni", {"9.00"});
        FakeShopifyStore::Customer ann;
        ann.firstName = "Ann";
        ann.lastName = "Lee";
        ann.email = "ann@example.com";
        annId = shop.addCustomer(ann);
        startOnStore();
        container->notifier(shopLocationIdProvider).set(shopLocation);
        showShell();
    }
    QStringList messages() const
    {
        QStringList out;
        for (const QLabel* label : mainWindow->findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }
    void wedgeScan(ProductBrowser* browser, const QString& code)
    {
        browser->scanButton()->click();
        BarcodeEntryDialog* entry = browser->barcodeDialog();
        ASSERT_NE(entry, nullptr);
        QTest::keyClicks(entry->field(), code);
        QTest::keyClick(entry->field(), Qt::Key_Return);
        EXPECT_EQ(browser->barcodeDialog(), nullptr) << "the wedge's Enter completes the entry";
    }
    static void tapItem(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    QString shopLocation;
    QString rumVariant;
    QString annId;
};

TEST_F(TillWalk, ACashierSellsAndHandsTheCartToPaymentWithItsAmountsInPence)
{
    setPointValue(0.01);
    setAccount(annId, 250);
    root->router().go("/voucher");
    ASSERT_TRUE(processUntil([&] { return tabs().activePath() == "/voucher"; }));
    root->router().go("/pos");
    ASSERT_TRUE(processUntil([&] { return tabs().activePath() == "/pos"; }));
    auto* till = qobject_cast<PosNewScreen*>(root->shell()->contentArea()->screen(tabs().activeTabId));
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(processUntil([&] { return till->isVisible() && till->isWideLayout(); }));
    const QList<QWidget*> screensBefore = tabScreens();
    ASSERT_EQ(screensBefore.size(), 3);
    ProductBrowser* browser = till->browser();

    // A search, then a variant picked from the row.
    QTest::keyClicks(browser->searchField(), "gin");
    ASSERT_TRUE(processUntil([&] { return browser->rows().size() == 1; }));
    EXPECT_EQ(browser->rows().first()->title, "Kestrel Gin");
    const QModelIndex first = browser->model()->index(0);
    QTest::mouseClick(browser->list()->viewport(), Qt::LeftButton, {}, browser->list()->visualRect(first).center());
    auto* variants = browser->findChild<VariantPickerDialog*>();
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->windowTitle(), "Kestrel Gin");
    ASSERT_EQ(variants->list()->count(), 2);
    tapItem(variants->list(), 1);
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].displayTitle(), "Kestrel Gin — 35cl");

    // Two codes by keyboard wedge: one known, one that nothing carries.
    wedgeScan(browser, "5012345678900");
    ASSERT_EQ(cart().state().items.size(), 2);
    EXPECT_EQ(cart().state().items[1].variantId, rumVariant);
    EXPECT_EQ(cart().state().items[1].sourceLocationId, shopLocation);
    const PosCartState afterKnown = cart().state();
    wedgeScan(browser, "4006381333931");
    EXPECT_EQ(cart().state(), afterKnown) << "an unknown code adds nothing";
    EXPECT_EQ(messages(), QStringList{"No product found for barcode: 4006381333931"});

    // A customer with a loyalty account, found in the store.
    CartPanel* actions = till->actionsPanel();
    ASSERT_NE(actions, nullptr);
    press(actions, "customerButton");
    auto* customers = openDialog<CustomerPickerDialog>(actions);
    ASSERT_NE(customers, nullptr);
    ASSERT_TRUE(processUntil([&] { return customers->state() == "list"; }));
    ASSERT_EQ(customers->list()->count(), 1);
    tapItem(customers->list(), 0);
    ASSERT_TRUE(processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
    EXPECT_EQ(cart().state().customerId, annId);
    EXPECT_EQ(cart().state().customerName, "Ann Lee");

    // 10 % off, then the points.
    press(actions, "discountButton");
    auto* discount = openDialog<DiscountDialog>(actions);
    ASSERT_NE(discount, nullptr);
    discount->percentToggle()->click();
    QTest::keyClicks(discount->amountField(), "10");
    discount->applyButton()->click();
    EXPECT_EQ(cart().state().manualDiscountPercent, 10.0);
    CartPanel* cartPanel = till->cartPanel();
    press(cartPanel, "loyaltyChip");
    auto* points = openDialog<RedeemPointsDialog>(cartPanel);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->amountField()->text(), "2.50");
    points->redeemButton()->click();
    EXPECT_EQ(cart().state().redeemPointsSpent, 250);

    // Checkout: the payment page holds the cart's amounts.
    const PosCartState sold = cart().state();
    ASSERT_EQ(sold.subtotalPence(), 4300);
    ASSERT_EQ(sold.amountDuePence(), 4300 - 430 - 250);
    ASSERT_TRUE(processUntil([&] { return cartPanel->checkoutButton() && cartPanel->checkoutButton()->isEnabled(); }));
    cartPanel->checkoutButton()->click();
    ASSERT_TRUE(reaches("/pos/payment"));
    auto* payment = qobject_cast<PosPaymentScreen*>(root->currentPage());
    ASSERT_NE(payment, nullptr);
    const PosPaymentArgs& handOff = payment->args();
    EXPECT_EQ(handOff, PosPaymentArgs::forTillSale(sold, shopLocation));
    EXPECT_EQ(handOff.subtotalPence, 4300);
    EXPECT_EQ(handOff.reductionPence, 680);
    EXPECT_EQ(handOff.reductionLabel, "Discount + Loyalty (250 pts)");
    EXPECT_EQ(handOff.amountToChargePence(), 3620);
    EXPECT_EQ(handOff.redeemPointsSpent, 250);
    EXPECT_EQ(handOff.tipPence, 0);
    EXPECT_EQ(handOff.giftCardSalePence, 0);
    EXPECT_EQ(handOff.customerId, annId);
    EXPECT_TRUE(handOff.clearCart);
    ASSERT_TRUE(handOff.lineItems.has_value());
    ASSERT_EQ(handOff.lineItems->size(), 2);
    EXPECT_EQ(handOff.lineItems->at(0).locationId, shopLocation);

    // Back at the till, every tab's screen is the one it was.
    payment->backButton()->click();
    ASSERT_TRUE(reaches("/pos"));
    EXPECT_EQ(tabScreens(), screensBefore);
    EXPECT_TRUE(till->isVisible());
    EXPECT_EQ(cart().state(), sold) << "the till does not change the cart at checkout";
}

} // namespace
