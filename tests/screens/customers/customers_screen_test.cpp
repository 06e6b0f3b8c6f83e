/*
 * Drives the customers screen through its own widgets against a fake Shopify store and checks both
 * what the screen shows and what the store holds afterwards. A test seeds customers, opens the
 * screen on a container whose client provider is overridden to reach the fake, then clicks and
 * types as a user would. Loading and deleting finish through the event loop, so their results are
 * awaited with processUntil; filtering, sorting and selecting are checked straight after the
 * click. Customers have to be added before the screen opens, and a fault has to be injected before
 * the request it is meant to spoil.
 */
#include "screens/customers/customers_screen.h"

#include "fakes/fake_shopify_store.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/customers_provider.h"
#include "screens/customers/customer_detail_dialog.h"
#include "screens/customers/customer_list_model.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "widgets/page_header.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using customers::CustomerDetailDialog;
using customers::CustomersScreen;
using ravelin::fakes::FakeShopifyStore;
using test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// Members are destroyed in reverse order of declaration: the screen goes first, then the container
// it was built on, then the store that the client talks to. Keep store, container and screen in
// this order.
class CustomersScreenTest : public ::testing::Test {
protected:
    // Returns the id the store gave the customer, which is what the screen's selection holds. An
    // email or phone left out stays unset, which is different from an empty string.
    QString add(const QString& first, const QString& last, std::optional<QString> email = {},
        std::optional<QString> phone = {}, qint64 orders = 0)
    {
        FakeShopifyStore::Customer c;
        c.firstName = first;
        c.lastName = last;
        c.email = std::move(email);
        c.phone = std::move(phone);
        c.numberOfOrders = orders;
        c.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
        return store.addCustomer(c);
    }
    // Seed the store before calling this, because it waits for the list page and so needs at least
    // one customer to show. The ASSERT ends only open() itself: after a failure the calling test
    // still runs on.
    void open()
    {
        ShopifyTransport transport;
        // The transport's base address sends the real client's requests to the fake store, so the
        // client code under test is the ordinary one.
        transport.baseUrl = store.baseUrl();
        auto client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, client)});
        screen = std::make_unique<CustomersScreen>(*container);
        screen->resize(900, 700);
        screen->show();
        ASSERT_TRUE(shows(CustomersScreen::List)) << screen->errorText()->text().toStdString();
    }
    bool shows(CustomersScreen::Page page)
    {
        return processUntil([&] { return screen->body()->currentIndex() == page; });
    }
    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            out.append(screen->model()->customerAt(row).displayName);
        return out;
    }
    void type(const QString& text)
    {
        // The field is cleared first so that calls do not add up, and the text goes in key by key,
        // which gives the screen one change per letter.
        screen->searchField()->clear();
        QTest::keyClicks(screen->searchField(), text);
    }
    void tapRow(int row)
    {
        // visualRect is in viewport coordinates, so the click has to go to the viewport and not to
        // the list widget. The row must be scrolled into view for the click to land.
        const QRect rect = screen->list()->visualRect(screen->model()->index(row));
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Finds the confirmation by scanning the application's widgets, as the screen hands out no
    // pointer to it. Hidden boxes are passed over, so one already answered but not yet destroyed
    // is not taken for the current one. Gives null when no box is showing.
    static QMessageBox* question()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }
    // Matches the whole button text; when no button has it, nothing is clicked and the box stays
    // open.
    static void press(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                button->click();
        }
    }
    QStringList messages() const
    {
        QStringList out;
        // Searches from the window and not the screen, so a message placed outside the screen's
        // own widget is found too.
        for (const QLabel* label : screen->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
            out.append(label->text());
        return out;
    }

    FakeShopifyStore store;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<CustomersScreen> screen;
};

TEST_F(CustomersScreenTest, SearchLettersFlagsAndSortsNarrowTheListWithoutSortingPerKeystroke)
{
    add("Bob", "Smith", "rs@example.com", "+447700900123", 1);
    add("ann", "Lee", "bobcat@example.com", "07700 900123");
    add("Zed", "Gin2", {}, "+441222222222");
    add("", "", "x@mailinator.com"); // the store names it by its address
    open();
    // Names sort by character code, so capitals come before small letters: B, Z, a, x. That puts
    // "ann Lee" after "Zed Gin2".
    EXPECT_EQ(names(), (QStringList{"Bob Smith", "Zed Gin2", "ann Lee", "x@mailinator.com"}));
    const int resorts = screen->resorts();

    // The digits 0770 do not occur in +447700900123 as written. Bob is found only because +44 is
    // matched as a leading 0, giving 07700900123; Ann's number is stored in that form, with a
    // space.
    type("0770");
    EXPECT_EQ(names(), (QStringList{"Bob Smith", "ann Lee"}));
    type("bob");
    EXPECT_EQ(names(), (QStringList{"Bob Smith", "ann Lee"}));
    type("gin2");
    EXPECT_EQ(names(), QStringList{"Zed Gin2"});
    type("nobody");
    EXPECT_TRUE(shows(CustomersScreen::Empty));
    // The count was taken after the first load, so the four searches above must have added nothing
    // to it.
    EXPECT_EQ(screen->resorts(), resorts) << "a keystroke only filters the sorted list";
    screen->searchField()->clear();
    EXPECT_TRUE(shows(CustomersScreen::List));

    screen->letterChip("B")->click();
    EXPECT_EQ(names(), QStringList{"Bob Smith"});
    EXPECT_FALSE(screen->letterChip("All")->isChecked());
    // A second click on the chosen letter lifts the filter and checks "All" again.
    screen->letterChip("B")->click();
    EXPECT_EQ(names().size(), 4);
    EXPECT_TRUE(screen->letterChip("All")->isChecked());

    // Each flag is switched off before the next is tried, since flags left on would combine. Only
    // the mailinator address counts as suspicious here, and only Zed has no email.
    screen->suspiciousChip()->click();
    EXPECT_EQ(names(), QStringList{"x@mailinator.com"});
    screen->suspiciousChip()->click();
    screen->noEmailChip()->click();
    EXPECT_EQ(names(), QStringList{"Zed Gin2"});
    screen->noEmailChip()->click();

    screen->sortChip(CustomerSort::mostOrders)->click();
    EXPECT_EQ(names().first(), "Bob Smith");
    // Choosing a new order costs exactly one sort, although several filters changed in between.
    EXPECT_EQ(screen->resorts(), resorts + 1);
    EXPECT_EQ(screen->model()->data(screen->model()->index(0), customers::CustomerListModel::OrdersRole), "1 orders");
}

// Four customers, of whom Bob has two orders and so can never be deleted. Every step relies on him
// staying out of the selection.
TEST_F(CustomersScreenTest, SelectionDeletesTheSelectedEvenWhenHiddenAndKeepsTheFailedOnesSelected)
{
    const QString bob = add("Bob", "Smith", {}, {}, 2);
    const QString ann = add("Ann", "Lee");
    const QString cat = add("Cat", "Hart");
    const QString dan = add("Dan", "Ward");
    open();
    EXPECT_TRUE(screen->selectAllButton()->isVisible());
    screen->selectModeButton()->click();
    EXPECT_EQ(screen->header()->title(), "0 selected");
    EXPECT_FALSE(screen->deleteButton()->isVisible());
    tapRow(names().indexOf("Bob Smith"));
    EXPECT_TRUE(screen->selected().isEmpty()) << "a customer with orders cannot be selected";
    tapRow(names().indexOf("Ann Lee"));
    EXPECT_EQ(screen->selected(), QSet<QString>{ann});
    EXPECT_EQ(screen->deleteButton()->text(), "Delete 1");

    screen->deleteButton()->click();
    // The box is looked up straight after the click, so the screen must open it without blocking;
    // a call that waited for the answer would never return here.
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Permanently delete 1 customer from Shopify? This cannot be undone.");
    press(box, "Cancel");
    EXPECT_EQ(store.customers().size(), 4);

    screen->selectAllButton()->click();
    EXPECT_EQ(screen->selected(), (QSet<QString>{ann, cat, dan}));
    type("Ann"); // the others are hidden, and stay selected
    EXPECT_EQ(names(), QStringList{"Ann Lee"});
    // With skip at 1 the first delete passes, the second is refused and the third passes again.
    // Four customers less two leaves the two awaited below.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "DeleteCustomer", .messages = {"Try later"}, .skip = 1});
    screen->deleteButton()->click();
    box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Permanently delete 3 customers from Shopify? This cannot be undone.");
    press(box, "Delete");
    // Both conditions are needed: deleting() alone could be read as false before the work has
    // begun, and the count alone could be right while a request is still running.
    ASSERT_TRUE(processUntil([&] { return !screen->deleting() && store.customers().size() == 2; }));
    EXPECT_EQ(messages(), QStringList{"1 deletion(s) failed: Try later"});
    EXPECT_TRUE(screen->selectionMode());
    ASSERT_EQ(screen->selected().size(), 1) << "the one the store kept stays selected";
    // The order in which a set of ids is deleted is not fixed, so the test asks only that the
    // remaining one is not Bob.
    EXPECT_NE(*screen->selected().begin(), bob);
    // The survivor may be Cat or Dan, whom the search for "Ann" would hide.
    screen->searchField()->clear();
    EXPECT_TRUE(processUntil([&] { return names().size() == 2; }));

    // The injected fault is used up, so this retry succeeds, and a deletion without failures
    // leaves selection mode.
    screen->deleteButton()->click();
    press(question(), "Delete");
    ASSERT_TRUE(processUntil([&] { return !screen->selectionMode(); }));
    EXPECT_EQ(store.customers().size(), 1);
    EXPECT_TRUE(processUntil([&] { return names() == QStringList{"Bob Smith"}; }));
    EXPECT_FALSE(screen->selectAllButton()->isVisible()) << "no deletable customer is visible";
}

TEST_F(CustomersScreenTest, TheDetailsShowTheCustomerAndDeleteInTwoSteps)
{
    add("Bob", "Smith", "bob@example.com", "+447700900123", 1);
    add("Test", "Account", "qa@example.com");
    open();

    CustomerDetailDialog* withOrders = screen->openDetails(names().indexOf("Bob Smith"));
    ASSERT_NE(withOrders, nullptr);
    // A customer with orders gets no delete button at all, rather than a disabled one, so callers
    // must expect null.
    EXPECT_EQ(withOrders->deleteButton(), nullptr);
    EXPECT_EQ(withOrders->warningText(), nullptr);
    withOrders->findChild<QToolButton*>("copyEmail")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bob@example.com");
    withOrders->closeButton()->click();

    CustomerDetailDialog* details = screen->openDetails(names().indexOf("Test Account"));
    ASSERT_NE(details->warningText(), nullptr);
    // The keyword is found in the name whatever its case: "Test Account" matches "test".
    EXPECT_EQ(details->warningText()->text(), "Suspicious account: Contains suspicious keyword \"test\"");
    details->deleteButton()->click();
    EXPECT_TRUE(details->confirmText()->isVisible());
    EXPECT_EQ(details->confirmText()->text(), "Permanently delete Test Account? This cannot be undone.");
    EXPECT_EQ(details->deleteButton()->text(), "Confirm Delete");
    // While the confirmation is showing, the close button only takes that step back; the dialog
    // itself stays open.
    details->closeButton()->click(); // "Cancel"
    EXPECT_FALSE(details->confirmText()->isVisible());
    EXPECT_TRUE(details->isVisible());

    store.inject({.kind = Fault::Kind::UserErrors, .match = "DeleteCustomer", .messages = {"Customer is locked"}});
    // The cancel above returned the dialog to its first step, so two clicks are needed again: one
    // to ask and one to delete.
    details->deleteButton()->click();
    details->deleteButton()->click();
    ASSERT_TRUE(processUntil([&] { return !details->deleting() && details->errorText()->isVisible(); }));
    EXPECT_EQ(details->errorText()->text(), "Customer is locked");
    EXPECT_TRUE(details->isVisible());

    // The dialog is destroyed after a successful delete, so a raw pointer would dangle; the
    // QPointer turns null and can be waited on. One click is enough, because the failure left the
    // dialog at its confirming step.
    const QPointer<CustomerDetailDialog> closing(details);
    details->deleteButton()->click();
    ASSERT_TRUE(processUntil([&] { return !closing; }));
    EXPECT_EQ(store.customers().size(), 1);
    EXPECT_TRUE(processUntil([&] { return names() == QStringList{"Bob Smith"}; }));
}

// Repeats the set-up by hand because open() insists on reaching the list page, which this first
// load must not do.
TEST_F(CustomersScreenTest, AFailedLoadShowsTheErrorAndRefreshTriesAgain)
{
    add("Ann", "Lee");
    // Injected before the screen exists, since the screen starts loading by itself. The fault is
    // spent on that load, so the refresh gets the customers.
    store.inject({.kind = Fault::Kind::HttpStatus, .match = "GetCustomers", .status = 500});
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    auto client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, client)});
    screen = std::make_unique<CustomersScreen>(*container);
    screen->show();
    ASSERT_TRUE(shows(CustomersScreen::Failed));
    EXPECT_TRUE(screen->errorText()->text().startsWith("Error: ")) << screen->errorText()->text().toStdString();
    screen->refreshButton()->click();
    ASSERT_TRUE(shows(CustomersScreen::List));
    EXPECT_EQ(names(), QStringList{"Ann Lee"});
}

} // namespace
