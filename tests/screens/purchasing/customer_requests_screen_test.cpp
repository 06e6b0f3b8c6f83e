/*
 * Drives the customer request screen, its add sheet and its import dialog by clicks and typed
 * text, and checks the outcome in the widgets, the providers and the document store. Tests seed
 * requests and orders directly in the innermost store and wait for the providers to show them.
 * What the code under test writes goes through a fault layer and a gate first, so a test can
 * refuse a write or hold it halfway. Cards are painted and have no button widgets, so presses are
 * mouse clicks at positions taken from the card layout.
 */
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "screens/purchasing/customer_requests/add_request_sheet.h"
#include "screens/purchasing/customer_requests/customer_requests_screen.h"
#include "screens/purchasing/customer_requests/request_card_list.h"
#include "screens/purchasing/customer_requests/request_import_dialog.h"
#include "screens/pos/customer_picker_dialog.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "support/commit_fault_store.h"
#include "support/gate_store.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::AddCustomerRequestSheet;
using purchasing::CustomerRequestsScreen;

namespace {

class CustomerRequestsScreenTest : public SupplierBuyingFixture {
protected:
    // Stacks the stores that the container sees: the fault layer on the outside, then the gate,
    // then the fixture's store. Writes made by a test through the plain store pass neither layer,
    // so seeding is not held or refused.
    std::vector<state::ProviderOverride> moreOverrides() override
    {
        gate = std::make_shared<GateStore>(store);
        faults = std::make_shared<CommitFaultStore>(gate, std::make_shared<bool>(false));
        return {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, faults)};
    }
    void SetUp() override
    {
        // The base has to come first, as the reads below use its container. Their results are
        // dropped: they are there to have both providers at work before a test writes anything.
        SupplierBuyingFixture::SetUp();
        container->read(customerRequestsProvider);
        container->read(supplierOrdersProvider);
    }
    // Stores a request straight in the fixture's store and returns once the provider holds an
    // equal one, so that a test can check the screen without a wait of its own. Supplier, pack
    // size and price are already filled in, which lets a card put the request on an order.
    CustomerRequest put(const QString& id, RequestStatus status, const QString& name, bool longTerm = false)
    {
        CustomerRequest r;
        r.id = id;
        r.productText = "Hedgerow Gin";
        r.customerName = name;
        // The last character of the id ends the phone number, so "a1" gets 07777 123451 and
        // requests with different endings can be told apart.
        r.customerPhone = "07777 12345" + id.right(1);
        r.status = status;
        r.longTerm = longTerm;
        r.supplierId = "s1";
        r.supplierName = "Speyside Traders";
        r.supplierUnitPrice = 54.0;
        r.supplierPackSize = 6;
        r.createdAt = now;
        r.updatedAt = now;
        await(store->set(collection("customer_requests/") + id, r.toMap()));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The whole record is compared, not the id alone.
        EXPECT_TRUE(processUntil([&] {
            for (const CustomerRequest& held : container->read(customerRequestsProvider))
                if (held == r)
                    return true;
            return false;
        }));
        return r;
    }
    CustomerRequestsScreen* openScreen()
    {
        // The window is the parent and so owns the screen; the tests do not delete it.
        auto* screen = new CustomerRequestsScreen(*container, &window);
        window.resize(900, 700);
        screen->resize(900, 700);
        // The window is shown too, because isVisible() is false for a child while its parent is
        // hidden.
        window.show();
        screen->show();
        return screen;
    }
    // Presses the card's button of that label, on the card of the row.
    static bool pressCardButton(CustomerRequestsScreen& screen, int row, const QString& label)
    {
        const QModelIndex index = screen.cards().index(row);
        const QRect rect = screen.list()->visualRect(index);
        QStyleOptionViewItem option;
        option.rect = rect;
        option.font = screen.list()->font();
        // Repeats the delegate's layout with the row's real rectangle, font and expanded state, so
        // the button areas match those on screen.
        const purchasing::RequestCardLayout card = screen.delegate().layout(
            screen.cards().requestAt(row), screen.cards().isExpanded(row), rect, option.font);
        for (const auto& [at, button] : card.buttons) {
            if (button.label == label) {
                // A true result means that the label was on the card and a click was sent, not
                // that the click had any effect. False means that the card has no such button.
                QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {}, at.center());
                return true;
            }
        }
        return false;
    }
    QList<SupplierOrder> ordersOf(const QString& supplier)
    {
        QList<SupplierOrder> found;
        for (const SupplierOrder& o : container->read(supplierOrdersProvider))
            if (o.supplierId == supplier)
                found.append(o);
        return found;
    }

    std::shared_ptr<GateStore> gate;
    std::shared_ptr<CommitFaultStore> faults;
};

TEST_F(CustomerRequestsScreenTest, WithNoRequestsOnlyTheFinishedChipAndTheExplanation)
{
    CustomerRequestsScreen* screen = openScreen();
    EXPECT_EQ(screen->emptyTitle()->text(), "No customer requests yet");
    EXPECT_TRUE(screen->emptyTitle()->isVisible());
    EXPECT_EQ(screen->chipTexts(), QStringList{"Show finished"});
    EXPECT_EQ(screen->countsLine()->text(), "0 shown");
    EXPECT_FALSE(screen->contactBanner()->isVisible());
    EXPECT_FALSE(screen->staleBanner()->isVisible());
}

TEST_F(CustomerRequestsScreenTest, TheBannerNamesOneOrFewCustomersOwedACallAndTheSearchFindsPhonesAndWords)
{
    // Ann's bottle has arrived and she is owed a call, while Bob's request is only noted. Her
    // request is long-term as well, which keeps it out of the list but not out of the banner.
    put("a1", RequestStatus::arrived, "Ann Lee", true);
    put("n2", RequestStatus::noted, "Bob Hart");
    CustomerRequestsScreen* screen = openScreen();
    EXPECT_TRUE(screen->contactBanner()->isVisible());
    EXPECT_EQ(screen->contactBanner()->text(), "1 bottle has arrived and the customer has NOT been told yet.");
    EXPECT_EQ(screen->contactNames()->text(), "Ann Lee");
    // The long-term one is in the banner but not in the list until its chip is on.
    EXPECT_EQ(screen->countsLine()->text(), "1 shown");
    EXPECT_TRUE(screen->chipTexts().contains("Long-term 1"));
    EXPECT_EQ(container->read(requestsNeedingContactCountProvider), 1);

    // Matches the start of Bob's number, 07777 123452. Ann's number matches too, but her long-term
    // request stays out, so one row is left.
    screen->searchField()->setText("0777");
    EXPECT_EQ(screen->cards().rowCount(), 1);
    // The stored text is "Hedgerow Gin", so the search ignores case.
    screen->searchField()->setText("HEDGEROW");
    EXPECT_EQ(screen->cards().rowCount(), 1);

    // Three more arrivals make four with Ann, who still counts although her card is not listed. At
    // four the banner gives only the number and the names are hidden.
    put("a3", RequestStatus::arrived, "Cat");
    put("a4", RequestStatus::arrived, "Dan");
    put("a5", RequestStatus::arrived, "Eve");
    EXPECT_EQ(screen->contactBanner()->text(), "4 bottles have arrived and the customer has NOT been told yet.");
    EXPECT_FALSE(screen->contactNames()->isVisible());
}

TEST_F(CustomerRequestsScreenTest, ContactedOnACardClearsItsCallOwed)
{
    put("a1", RequestStatus::arrived, "Ann Lee");
    CustomerRequestsScreen* screen = openScreen();
    ASSERT_EQ(screen->cards().rowCount(), 1);
    ASSERT_TRUE(pressCardButton(*screen, 0, "Contacted"));
    // The click only starts the change, so the count is polled before the banner is checked.
    ASSERT_TRUE(processUntil([&] { return container->read(requestsNeedingContactCountProvider) == 0; }));
    EXPECT_FALSE(screen->contactBanner()->isVisible());
    // The press succeeds only if the label is on the card, so this also shows that the card now
    // offers to log a contact.
    EXPECT_TRUE(pressCardButton(*screen, 0, "Log contact"));
}

TEST_F(CustomerRequestsScreenTest, AddToOrderOffersTheNewestDraftAndAddsTheLineToIt)
{
    // The sent order is the newest of the three, so a choice by date alone would take it. Among
    // the drafts, the one from yesterday has to win over the one from three days ago.
    SupplierOrder older = SupplierOrder::create({}, "s1", now.addDays(-3));
    SupplierOrder newer = SupplierOrder::create({}, "s1", now.addDays(-1));
    SupplierOrder sent = SupplierOrder::create({}, "s1", now);
    sent.status = SupplierOrderStatus::sent;
    for (const SupplierOrder& o : {older, newer, sent})
        await(store->set(collection("supplier_orders/") + o.id, o.toMap()));
    ASSERT_TRUE(processUntil([&] { return ordersOf("s1").size() == 3; }));
    put("n1", RequestStatus::noted, "Ann Lee");
    CustomerRequestsScreen* screen = openScreen();
    ASSERT_TRUE(pressCardButton(*screen, 0, "Add to order"));
    // Answers the question that the card's button brings up, choosing the draft it offers over a
    // new order.
    ASSERT_TRUE(press("Add to existing"));
    ASSERT_TRUE(processUntil([&] { return container->read(customerRequestsProvider).value(0).status == RequestStatus::ordered; }));
    EXPECT_EQ(container->read(customerRequestsProvider).value(0).supplierOrderId, newer.id);
    // Read back from the innermost store, so the line is known to have been written and not merely
    // shown by a provider.
    const SupplierOrder stored = SupplierOrder::fromMap(await(store->get(collection("supplier_orders/") + newer.id)).data);
    ASSERT_EQ(stored.lines.size(), 1);
    EXPECT_EQ(stored.lines.at(0).casesOrdered, 1); // one case of 6 holds the bottle
    // The note carries quantity, product, name and phone; the number ends in 1 because the id is
    // n1.
    EXPECT_EQ(stored.notes, "Customer requests — do not shelve:\n• 1 × Hedgerow Gin for Ann Lee (07777 123451)");
}

// The first press's order write is held at the store: the card is busy, a second press
// on it starts nothing (the claim would refuse it with an error), and once the write
// goes on the request is on one order, once, and the card takes presses again.
TEST_F(CustomerRequestsScreenTest, ACardAtWorkIsBusyAndASecondPressOnItStartsNothing)
{
    put("n1", RequestStatus::noted, "Ann Lee");
    CustomerRequestsScreen* screen = openScreen();
    // Counts what the delegate reports, so a press that is stopped before it reaches the screen
    // can be told from one that the screen ignores.
    QSignalSpy pressed(&screen->delegate(), &purchasing::RequestCardDelegate::actionPressed);
    // Set before the press, or the order write could be through before there is anything to hold
    // it.
    gate->holdNext("supplier_orders/");
    ASSERT_TRUE(pressCardButton(*screen, 0, "Add to order"));
    ASSERT_TRUE(processUntil([&] { return gate->holding(); }));
    EXPECT_TRUE(screen->cards().isBusy(0));
    // The busy card still lays its button out, so the click is really sent. The count staying at 1
    // shows that the delegate did not pass it on.
    ASSERT_TRUE(pressCardButton(*screen, 0, "Add to order"));
    EXPECT_EQ(pressed.count(), 1);
    // A press already on its way when the card turned busy ends at once.
    await(screen->act("n1", RequestCardAction::addToOrder));
    gate->release();
    ASSERT_TRUE(processUntil([&] { return !screen->cards().isBusy(0); }));
    // Waited for separately from the busy state, as the provider may show the new status later
    // than the card becomes free.
    ASSERT_TRUE(processUntil([&] { return container->read(customerRequestsProvider).value(0).status == RequestStatus::ordered; }));
    const QList<SupplierOrder> orders = ordersOf("s1");
    // One order with one line: neither the second click nor the direct call has added anything.
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders.at(0).lines.size(), 1);
    EXPECT_EQ(container->read(customerRequestsProvider).value(0).supplierOrderId, orders.at(0).id);
    // Looks through the labels of the whole window, since the claim's error could appear in any of
    // them.
    for (QLabel* label : window.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains("Putting this request on an order")) << label->text().toStdString();
    // The third click but only the second one reported, which shows that the card takes presses
    // again.
    ASSERT_TRUE(pressCardButton(*screen, 0, "Mark arrived"));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_TRUE(processUntil([&] { return container->read(customerRequestsProvider).value(0).status == RequestStatus::arrived; }));
}

TEST_F(CustomerRequestsScreenTest, TheImportDialogOffersNothingForTheHeaderAlone)
{
    // The clock is passed in as a function, so the dialog works with the fixture's time.
    purchasing::RequestImportDialog dialog({}, [this] { return now; }, &window);
    EXPECT_FALSE(dialog.checkButton()->isEnabled());
    dialog.pasteField()->setPlainText("Sales\tDate\tProduct / enquiry\tNotes\tPrice\tStatus\tName\tContact\tEmail\tAction taken");
    // Having text is enough to allow a check, even when it is only the header row. The check then
    // gives a result with nothing to import, which is not the same as having no result.
    ASSERT_TRUE(dialog.checkButton()->isEnabled());
    dialog.checkButton()->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_TRUE(dialog.summary()->text().startsWith("0 request(s) will be imported"));
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    // Changing the text drops the result, because it was worked out from what stood there before.
    dialog.pasteField()->appendPlainText("Ann\t05/08/25\tTalisker 10");
    EXPECT_FALSE(dialog.result());
}

TEST_F(CustomerRequestsScreenTest, TheSheetFromFindProductIsLinkedAndUnlinks)
{
    AddCustomerRequestSheet sheet(*container,
        {.initialProductText = "Hedgerow Gin 70cl", .productId = "gid://p/1", .productTitle = "Hedgerow Gin 70cl",
            .variantId = "gid://v/1"},
        &window);
    sheet.show();
    EXPECT_EQ(sheet.productField()->text(), "Hedgerow Gin 70cl");
    EXPECT_TRUE(sheet.linkLine()->isVisible());
    EXPECT_EQ(sheet.linkLine()->text(), "Linked to Hedgerow Gin 70cl");
    EXPECT_FALSE(sheet.productField()->hasFocus());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    // A name made of spaces does not count as one, so saving stays disabled until there is real
    // text.
    sheet.nameField()->setText("   ");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.nameField()->setText("Ann Lee");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // Removes the link but not the text: the product stays as typed, while product id, variant id
    // and title are all unset.
    sheet.unlinkButton()->click();
    EXPECT_FALSE(sheet.linkLine()->isVisible());
    const NewCustomerRequest typed = sheet.typed();
    EXPECT_EQ(typed.productText, "Hedgerow Gin 70cl");
    EXPECT_FALSE(typed.productId || typed.variantId || typed.productTitle);
}

TEST_F(CustomerRequestsScreenTest, TheSupplierLineWaitsForFourCharacters)
{
    AddCustomerRequestSheet sheet(*container, {}, &window);
    sheet.show();
    // Three characters are too few for a supplier to be looked up; the longer text below finds
    // one.
    sheet.productField()->setText("Slo");
    EXPECT_FALSE(sheet.supplierLine()->isVisible());
    sheet.productField()->setText("Sloe Gin");
    ASSERT_TRUE(sheet.supplierLine()->isVisible());
    // Nothing is seeded in this test, so the supplier and its case price come from the base
    // fixture.
    EXPECT_EQ(sheet.supplierLine()->text(), "Can be ordered from Speyside Traders — £60.00/case");
}

TEST_F(CustomerRequestsScreenTest, ARefusedSaveKeepsTheSheetOpenWithWhatWasTyped)
{
    AddCustomerRequestSheet sheet(*container, {}, &window);
    sheet.show();
    sheet.productField()->setText("Talisker 10");
    sheet.nameField()->setText("Ann Lee");
    sheet.phoneField()->setText("07700 900123");
    // Armed before the click and only for the request collection, so the sheet's own write is the
    // one that gets refused.
    faults->arm("customer_requests", CommitFault::refusal);
    sheet.saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return sheet.failure()->isVisible(); }));
    EXPECT_EQ(sheet.failure()->text(), AddCustomerRequestSheet::kSaveFailed);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.nameField()->text(), "Ann Lee");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // The refused request must not linger in the list either, as if it had been stored.
    EXPECT_TRUE(container->read(customerRequestsProvider).isEmpty());

    // The same sheet is saved again with nothing retyped. The fault is not armed anew and this
    // save goes through, so it covers one write only.
    sheet.saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return sheet.saved().has_value(); }));
    EXPECT_EQ(sheet.saved()->customerPhone, "07700 900123");
    // The quantity was never touched, so this is the sheet's default.
    EXPECT_EQ(sheet.saved()->qtyWanted, 1);
}

TEST_F(CustomerRequestsScreenTest, APickedCustomerWithoutAPhoneKeepsTheTypedOne)
{
    // No phone is set on this customer, which is what the check on the typed number relies on.
    fakes::FakeShopifyStore::Customer customer;
    customer.firstName = "Ann";
    customer.lastName = "Lee";
    customer.email = "ann@example.com";
    online.addCustomer(customer);
    AddCustomerRequestSheet sheet(*container, {}, &window);
    sheet.show();
    sheet.phoneField()->setText("07700 900123");
    sheet.findCustomerButton()->click();
    pos::CustomerPickerDialog* picker = nullptr;
    // The picker is looked for again on each pass, as it may not exist yet, and its one entry has
    // to be there before item(0) is used.
    ASSERT_TRUE(processUntil([&] {
        picker = sheet.findChild<pos::CustomerPickerDialog*>();
        return picker && picker->list()->count() == 1;
    }, 10000));
    const QRect rect = picker->list()->visualItemRect(picker->list()->item(0));
    // The click goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(processUntil([&] { return sheet.nameField()->text() == "Ann Lee"; }));
    // An empty phone on the picked customer does not overwrite the typed one, while the email,
    // left blank on the sheet, is filled in.
    EXPECT_EQ(sheet.phoneField()->text(), "07700 900123");
    EXPECT_EQ(sheet.emailField()->text(), "ann@example.com");
    EXPECT_TRUE(sheet.typed().customerId.has_value());
}

} // namespace
