/*
 * Walks whole sales through the real main window against a fake online store and a fake printer.
 * SetUp fills the store and shows the shell; each test then opens the till, fills the cart by
 * touch, search or keyed barcode, and follows the sale to the payment or receipt page. Results are
 * checked where they end up: the cart state, the store's orders, the stored settlement, loyalty
 * and display documents, the printed slip and the operation journal. Much of this settles through
 * the event loop, so steps wait on a condition before the next one relies on it.
 */
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/escpos_decoder.h"
#include "fakes/fake_printer.h"
#include "fakes/fake_shopify_store.h"
#include "models/pos/pos_live_models.h"
#include "models/pos/pos_settlement.h"
#include "models/pos/pos_payment.h"
#include "models/pos/sale_journal.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/operation_journal.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/pos/receipt_printer.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/pos/cart_panel.h"
#include "screens/pos/customer_picker_dialog.h"
#include "screens/pos/discount_dialog.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/pos_payment_screen.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/receipt_screen.h"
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
using ravelin::test::await;
using namespace std::chrono_literals;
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
        // The store gives out the variant ids, so titles and barcodes are set through them. The
        // 70cl costs £30.00 and has a barcode; the 35cl costs £18.00 and can only be reached by
        // picking it.
        shop.variant(shop.product(gin).variantIds[0]).title = "70cl";
        shop.variant(shop.product(gin).variantIds[1]).title = "35cl";
        shop.variant(shop.product(gin).variantIds[0]).barcode = "5098765432109";
        const QString rum = shop.addProduct("Harbour Rum", {"25.00"});
        rumVariant = shop.product(rum).variantIds[0];
        shop.variant(rumVariant).barcode = "5012345678900";
        shop.addProduct("Brindle's Bar Negroni", {"9.00"});
        FakeShopifyStore::Customer ann;
        ann.firstName = "Ann";
        ann.lastName = "Lee";
        ann.email = "ann@example.com";
        annId = shop.addCustomer(ann);
        // The fake printer picks its port at run time, so the app's printer is pointed at that
        // port here, before the container starts.
        startOnStore({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({printer.port(), 300ms, 300ms}))});
        // Needs the container from startOnStore, and is set before the shell is shown so that the
        // screens start with the shop's location.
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
    // Types the code and Return as a keyboard wedge would. The entry dialog has to be closed by
    // the time the key press returns, since the check does not wait.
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

    // The till tab opened and laid out wide.
    PosNewScreen* openTill()
    {
        // Any step that times out gives null, which the callers assert on. The active tab is
        // waited for first, because the screen is looked up by the active tab's id and would
        // otherwise be another tab's.
        root->router().go("/pos");
        if (!processUntil([&] { return tabs().activePath() == "/pos"; }))
            return nullptr;
        auto* till = qobject_cast<PosNewScreen*>(root->shell()->contentArea()->screen(tabs().activeTabId));
        if (!till || !processUntil([&] { return till->isVisible() && till->isWideLayout(); }))
            return nullptr;
        return till;
    }
    // Ann, the store's one customer, picked in the customer dialog; waits for her account.
    void pickAnn(CartPanel* actions)
    {
        // The customers are loaded before the list is used, and the single row is asserted so that
        // row 0 is certain to be Ann. Both walks that call this give her a loyalty account
        // beforehand, which the last wait relies on.
        press(actions, "customerButton");
        auto* customers = openDialog<CustomerPickerDialog>(actions);
        ASSERT_NE(customers, nullptr);
        ASSERT_TRUE(processUntil([&] { return customers->state() == "list"; }));
        ASSERT_EQ(customers->list()->count(), 1);
        tapItem(customers->list(), 0);
        ASSERT_TRUE(processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
    }
    void percentOff(CartPanel* actions, const QString& percent)
    {
        press(actions, "discountButton");
        auto* discount = openDialog<DiscountDialog>(actions);
        ASSERT_NE(discount, nullptr);
        // Percent is chosen before typing, so the number is taken as a percentage and not as an
        // amount of money.
        discount->percentToggle()->click();
        QTest::keyClicks(discount->amountField(), percent);
        discount->applyButton()->click();
    }
    // The visible button with that text on the current full-window page.
    QPushButton* pageButton(const QString& text) const
    {
        // Hidden buttons with the same text are passed over, and null means that none is showing
        // now.
        for (QPushButton* button : root->currentPage()->findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisible())
                return button;
        }
        return nullptr;
    }
    // Only visible labels count, so a text found here is one the cashier can see. The list is also
    // printed when a wait fails, to show where the page stopped.
    QStringList pageTexts() const
    {
        QStringList out;
        for (const QLabel* label : root->currentPage()->findChildren<QLabel*>()) {
            if (label->isVisible())
                out.append(label->text());
        }
        return out;
    }

    fakes::FakePrinter printer;
    QString shopLocation;
    QString rumVariant;
    QString annId;
};

TEST_F(TillWalk, ACashierSellsAndHandsTheCartToPaymentWithItsAmountsInPence)
{
    // At £0.01 a point, Ann's 250 points are worth £2.50, the amount the redeem dialog offers
    // below.
    setPointValue(0.01);
    setAccount(annId, 250);
    // Opens another tab before the till, so that the comparison of tab screens at the end also
    // covers one that is not in front.
    root->router().go("/voucher");
    ASSERT_TRUE(processUntil([&] { return tabs().activePath() == "/voucher"; }));
    PosNewScreen* till = openTill();
    ASSERT_NE(till, nullptr);
    const QList<QWidget*> screensBefore = tabScreens();
    ASSERT_EQ(screensBefore.size(), 3);
    ProductBrowser* browser = till->browser();

    // A search, then a variant picked from the row.
    QTest::keyClicks(browser->searchField(), "gin");
    // The rows are waited for rather than read at once, and one row is required so that index 0
    // below is the gin.
    ASSERT_TRUE(processUntil([&] { return browser->rows().size() == 1; }));
    EXPECT_EQ(browser->rows().first()->title, "Kestrel Gin");
    const QModelIndex first = browser->model()->index(0);
    QTest::mouseClick(browser->list()->viewport(), Qt::LeftButton, {}, browser->list()->visualRect(first).center());
    auto* variants = browser->findChild<VariantPickerDialog*>();
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->windowTitle(), "Kestrel Gin");
    ASSERT_EQ(variants->list()->count(), 2);
    // Row 1 is the 35cl at £18.00. With the rum at £25.00 it makes the subtotal of 4300 pence.
    tapItem(variants->list(), 1);
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].displayTitle(), "Kestrel Gin — 35cl");

    // Two codes by keyboard wedge: one known, one that nothing carries.
    wedgeScan(browser, "5012345678900");
    ASSERT_EQ(cart().state().items.size(), 2);
    EXPECT_EQ(cart().state().items[1].variantId, rumVariant);
    EXPECT_EQ(cart().state().items[1].sourceLocationId, shopLocation);
    // A copy of the whole state, so the comparison after the unknown code would catch a change to
    // any compared part of the cart, not just an extra line.
    const PosCartState afterKnown = cart().state();
    wedgeScan(browser, "4006381333931");
    EXPECT_EQ(cart().state(), afterKnown) << "an unknown code adds nothing";
    // The exact list also shows that the known code left no message.
    EXPECT_EQ(messages(), QStringList{"No product found for barcode: 4006381333931"});

    // A customer with a loyalty account, found in the store.
    CartPanel* actions = till->actionsPanel();
    ASSERT_NE(actions, nullptr);
    // A failed assertion inside a helper returns only from that helper. This wrapper ends the test
    // as well, so the later steps don't run on a half-filled cart.
    ASSERT_NO_FATAL_FAILURE(pickAnn(actions));
    EXPECT_EQ(cart().state().customerId, annId);
    EXPECT_EQ(cart().state().customerName, "Ann Lee");

    // 10 % off, then the points.
    ASSERT_NO_FATAL_FAILURE(percentOff(actions, "10"));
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
    // 1800 + 2500 gives 4300; 10 % of that is 430 and the points take another 250, leaving 3620
    // pence.
    ASSERT_EQ(sold.amountDuePence(), 4300 - 430 - 250);
    // The button may be absent or disabled for a while, so both are checked on every pass before
    // the click.
    ASSERT_TRUE(processUntil([&] { return cartPanel->checkoutButton() && cartPanel->checkoutButton()->isEnabled(); }));
    cartPanel->checkoutButton()->click();
    ASSERT_TRUE(reaches("/pos/payment"));
    auto* payment = qobject_cast<PosPaymentScreen*>(root->currentPage());
    ASSERT_NE(payment, nullptr);
    const PosPaymentArgs& handOff = payment->args();
    // Compares the whole hand-off with one built from the cart as it stood just before checkout;
    // the lines below pin the amounts themselves.
    EXPECT_EQ(handOff, PosPaymentArgs::forTillSale(sold, shopLocation));
    EXPECT_EQ(handOff.subtotalPence, 4300);
    // The discount and the points travel as one reduction, 430 + 250, and the label names both
    // parts.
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
    // The lists hold widget pointers, so equality means that the same screens survived the payment
    // page and were not built again.
    EXPECT_EQ(tabScreens(), screensBefore);
    EXPECT_TRUE(till->isVisible());
    EXPECT_EQ(cart().state(), sold) << "the till does not change the cart at checkout";
}

TEST_F(TillWalk, ACashSaleWithChangeBecomesAPaidOrderASettlementLinePointsADisplayedSaleAndAPrintedReceipt)
{
    setAccount(annId, 100);
    container->notifier(autoPrintReceiptProvider).set(true);
    container->notifier(receiptPrinterHostProvider).set(QStringLiteral("127.0.0.1"));
    container->notifier(customerDisplayEnabledProvider).set(true);
    // The roles load asynchronously, and the cashier needs the id of the Admin role found among
    // them.
    ASSERT_TRUE(processUntil([&] { return !container->read(appRolesProvider).valueOr({}).isEmpty(); }));
    QString admin;
    for (const AppRole& role : container->read(appRolesProvider).valueOr({})) {
        if (role.name == "Admin")
            admin = role.id;
    }
    // This user's name and id are what the order's tag and attributes are expected to carry
    // further down.
    container->notifier(currentAppUserProvider).select(AppUser{"u7", "Sam Reid", AppUser::hashPin("1234"), admin, true, now});
    PosNewScreen* till = openTill();
    ASSERT_NE(till, nullptr);
    const QList<QWidget*> screensBefore = tabScreens();
    const TabManagerState tabsBefore = tabs();

    // Two products scanned, Ann attached, 10 % off.
    wedgeScan(till->browser(), "5012345678900");
    wedgeScan(till->browser(), "5098765432109");
    ASSERT_EQ(cart().state().items.size(), 2);
    ASSERT_NO_FATAL_FAILURE(pickAnn(till->actionsPanel()));
    ASSERT_NO_FATAL_FAILURE(percentOff(till->actionsPanel(), "10"));
    ASSERT_EQ(cart().state().amountDuePence(), 5500 - 550);

    // Checkout, then £60 in cash for £49.50.
    CartPanel* cartPanel = till->cartPanel();
    ASSERT_TRUE(processUntil([&] { return cartPanel->checkoutButton() && cartPanel->checkoutButton()->isEnabled(); }));
    cartPanel->checkoutButton()->click();
    ASSERT_TRUE(reaches("/pos/payment"));
    QWidget* payment = root->currentPage();
    ASSERT_NE(payment, nullptr);
    // Takes the first line edit found on the page, so this step relies on the cash field coming
    // first.
    auto* tendered = payment->findChild<QLineEdit*>();
    ASSERT_NE(tendered, nullptr);
    QTest::keyClicks(tendered, "60");
    // 6000 pence tendered less 4950 due is 1050.
    EXPECT_TRUE(processUntil([&] { return pageTexts().contains("Change due: £10.50"); })) << pageTexts().join(" | ").toStdString();
    QPushButton* cash = pageButton("Accept cash payment");
    ASSERT_NE(cash, nullptr);
    ASSERT_TRUE(cash->isEnabled());
    cash->click();
    // Given 20 seconds, because the receipt page comes only after the sale has gone through the
    // store. On failure the page's visible texts say how far it got.
    ASSERT_TRUE(processUntil([&] { return root->router().location() == "/pos/receipt"; }, 20000))
        << pageTexts().join(" | ").toStdString();
    ASSERT_NE(qobject_cast<PosReceiptScreen*>(root->currentPage()), nullptr);
    EXPECT_FALSE(container->read(posPaymentBusyProvider));

    // The order: paid, tagged and marked with the cashier, discounted and fulfilled from the shop.
    ASSERT_EQ(shop.data().orders.size(), 1);
    const fakes::FakeShopifyData::Order& order = *shop.data().orders.cbegin();
    EXPECT_EQ(order.financialStatus, "PAID");
    ASSERT_EQ(order.tags.size(), 3) << "with the completion's mark";
    // The first two tags are compared by value, and the completion's mark only by being counted.
    EXPECT_EQ(order.tags.mid(0, 2), (QStringList{"pos-sale", "staff:Sam Reid"}));
    const QList<QPair<QString, QString>> cashier{{"tab_name", "POS Sale"}, {"staff_name", "Sam Reid"}, {"staff_id", "u7"}};
    ASSERT_EQ(order.customAttributes.size(), 4);
    EXPECT_EQ(order.customAttributes.mid(0, 3), cashier);
    EXPECT_EQ(order.customAttributes[3].first, "sale_key") << "the sale's own key finds its draft when an answer is lost";
    EXPECT_FALSE(order.customAttributes[3].second.isEmpty());
    EXPECT_EQ(order.customerId, annId);
    EXPECT_EQ(shop.data().fulfillmentStatus(order), "FULFILLED");
    // This loop would pass with no fulfilments at all, so it relies on the status check before it
    // to show that there were some.
    for (const fakes::FakeShopifyData::Fulfillment& fulfilment : order.fulfillments)
        EXPECT_EQ(fulfilment.locationId, shopLocation);
    ASSERT_EQ(shop.data().draftOrders.size(), 1);
    const fakes::FakeShopifyData::DraftOrder& draft = *shop.data().draftOrders.cbegin();
    // The order must carry over the draft's tags and attributes, including the sale key,
    // unchanged.
    EXPECT_EQ(draft.tags, order.tags);
    EXPECT_EQ(draft.customAttributes, order.customAttributes);
    ASSERT_TRUE(draft.appliedDiscount.has_value());
    // The 10 % reaches the store as a fixed £5.50, not as a percentage, so the store has no
    // rounding of its own to do.
    EXPECT_EQ(draft.appliedDiscount->value, 5.50);
    EXPECT_EQ(draft.appliedDiscount->valueType, "FIXED_AMOUNT");
    EXPECT_EQ(draft.appliedDiscount->title, "Discount");

    // The day's settlement: one cash sale of £49.50, no tip.
    const PosSettlement day = PosSettlement::fromMap(await(store->get(collection("posSettlements/2025-06-02"))).data);
    EXPECT_EQ(day.cashSalesPence, 4950);
    EXPECT_EQ(day.cardSalesPence, 0);
    EXPECT_EQ(day.tipsPence, 0);
    EXPECT_EQ(day.transactionCount, 1);
    ASSERT_EQ(day.transactions.size(), 1);
    EXPECT_EQ(day.transactions[0].shopifyOrderName, order.name);

    // Ann earned a point per whole pound of the sale value.
    const QVariantMap loyalty = await(store->get(collection("loyalty/" + LoyaltyAccount::safeId(annId)))).data;
    // Points come from the discounted £49.50: 49 whole pounds give 49 points and the 50 pence give
    // none. Added to the 100 she had, that makes 149.
    EXPECT_EQ(loyalty.value("pointsBalance").toLongLong(), 100 + 49);

    // The customer display shows the paid sale with the change.
    const QString tillId = container->read(deviceIdProvider);
    // The display's document may still show an earlier stage when the receipt page appears, so it
    // is fetched again until it says paid.
    ASSERT_TRUE(processUntil([&] {
        return PosLiveSession::fromMap(await(store->get(collection("pos_live/" + tillId))).data).status == PosLiveStatus::paid;
    }));
    const PosLiveSession shown = PosLiveSession::fromMap(await(store->get(collection("pos_live/" + tillId))).data);
    ASSERT_TRUE(shown.receipt.has_value());
    EXPECT_EQ(shown.receipt->orderName, order.name);
    EXPECT_EQ(shown.receipt->paymentMethodLabel, "Cash");
    EXPECT_EQ(shown.receipt->totalPence, 4950);
    EXPECT_EQ(shown.receipt->tenderedPence, 6000);
    EXPECT_EQ(shown.receipt->changePence, 1050);

    EXPECT_TRUE(cart().state().items.isEmpty()) << "the sold cart is cleared";

    // The receipt printed by itself.
    ASSERT_TRUE(processUntil([&] { return printer.jobs().size() == 1 && printer.closedCount() == 1; }));
    const fakes::Printout slip = fakes::decodeEscPos(printer.jobs().first());
    EXPECT_TRUE(slip.faults.isEmpty()) << slip.faults.join(", ").toStdString();
    EXPECT_NE(slip.find("Order " + order.name), nullptr) << slip.texts().join("\n").toStdString();
    const QString printed = slip.texts().join("\n");
    EXPECT_TRUE(printed.contains("49.50"));
    EXPECT_TRUE(printed.contains("60.00")) << "tendered";
    EXPECT_TRUE(printed.contains("10.50")) << "change";
    EXPECT_TRUE(slip.endsWithCut);

    // Done: the shell as it was before the payment.
    QPushButton* done = pageButton("Done");
    ASSERT_NE(done, nullptr);
    done->click();
    ASSERT_TRUE(reaches("/pos"));
    // The location alone could change before the receipt page is gone, so this also waits for the
    // shell to be the current page.
    ASSERT_TRUE(processUntil([&] { return root->currentPage() == root->shell(); }));
    EXPECT_EQ(tabs(), tabsBefore);
    EXPECT_EQ(tabScreens(), screensBefore);
    EXPECT_TRUE(till->isVisible());
}

} // namespace

namespace {

// A sale the till had journaled when the program ended, before it called the store.
TEST_F(TillWalk, ASaleJournaledByTheLastRunIsFinishedWhenTheTillOpensAndShowsItsReceipt)
{
    // One line of £25.00, which has to agree with the 2500 pence of subtotal set in the journal
    // below.
    DraftOrderLineItem rum;
    rum.id = DraftOrderLineItem::kPendingId;
    rum.title = QStringLiteral("Harbour Rum");
    rum.variantId = rumVariant;
    rum.price = 25;
    rum.locationId = shopLocation;
    SaleJournal journal;
    journal.saleKey = QStringLiteral("sale-of-the-last-run");
    journal.startedAt = now;
    journal.args.lineItems = QList<DraftOrderLineItem>{rum};
    journal.args.clearCart = true;
    journal.args.subtotalPence = 2500;
    journal.method = PosPaymentMethod::cash;
    // £30.00 given for £25.00: the tendered amount is stored with the sale, so it can be finished
    // without asking the cashier again.
    journal.tenderedPence = 3000;
    {
        // A short-lived journal over the same box the program uses. The write is awaited so that
        // the entry is stored before the till opens and looks for it.
        OperationJournal journals(boxes.box(OperationJournal::kBox), [this] { return now; });
        await(journals.write(journal.toEntry()));
    }

    // Opening the till is all the test does to resume the sale; no button is pressed after this.
    PosNewScreen* till = openTill();
    ASSERT_NE(till, nullptr);
    // The message is polled for first, while the sale is still under way, and the receipt page is
    // waited for afterwards.
    EXPECT_TRUE(processUntil([&] { return messages().contains(QStringLiteral("Finishing sale…")); }))
        << messages().join(" | ").toStdString();
    ASSERT_TRUE(processUntil([&] { return root->router().location() == "/pos/receipt"; }, 20000));
    // Exactly one order: resuming must not sell the same cart twice.
    ASSERT_EQ(shop.data().orders.size(), 1);
    EXPECT_EQ(shop.data().orders.cbegin()->totalPrice, "25.00");
    // A new journal over the box, so what is checked is the stored entry. The count of one shows
    // that the entry was updated in place, neither removed nor joined by a second.
    OperationJournal journals(boxes.box(OperationJournal::kBox), [this] { return now; });
    ASSERT_EQ(journals.entries().size(), 1);
    EXPECT_EQ(journals.entries()[0].state, OperationEntry::State::done) << "finished, and listed as recent";
}

} // namespace
