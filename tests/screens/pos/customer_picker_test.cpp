/*
 * Checks how a customer is searched for, picked and created from the till. The search and prefill
 * rules are tested as plain functions over tables; the dialogs run against a fake store, reached
 * through a client that overrides the container's own. Tests using the fixture add their customers
 * first and then call open, which returns once the first load has ended. After that they type or
 * click in the dialog and compare its rows, its state and the signal it closes with to what the
 * store holds.
 */
#include "fakes/fake_shopify_store.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/customers_provider.h"
#include "screens/pos/customer_picker_dialog.h"
#include "screens/pos/customer_search.h"
#include "screens/pos/new_customer_dialog.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/clipped_texts.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The id is made from the name, so two customers of the same name would share it. An empty email
// and an absent one are kept apart, because the subtitle has to cope with both.
ShopifyCustomer customer(const QString& name, std::optional<QString> email, std::optional<QString> phone)
{
    ShopifyCustomer c;
    c.id = "gid://shopify/Customer/" + name;
    c.displayName = name;
    c.email = std::move(email);
    c.phone = std::move(phone);
    return c;
}

// Names and addresses are searched as plain text without regard to case, and blanks count: "ann "
// is found inside "Ann Lee", but "lee " is not, since nothing follows the name.
TEST(CustomerSearch, NamesAndAddressesMatchAsTypedAndPhonesByTheirDigits)
{
    const ShopifyCustomer ann = customer("Ann Lee", "Ann.Lee@Example.com", "+447700900123");
    const ShopifyCustomer noPhone = customer("Bob", std::nullopt, std::nullopt);
    struct Row {
        const char* name;
        // A reference, so the customers must be declared before the table and outlive it, as ann
        // and noPhone do.
        const ShopifyCustomer& who;
        const char* search;
        bool shown;
    };
    // "07700 900" has the digits 07700900, which do not occur in 447700900123; they match only
    // once the leading 0 is set aside, leaving 7700900. One digit changed, as in 901, and the
    // number is no longer found.
    const Row rows[] = {
        {"the empty text shows everyone", noPhone, "", true},
        {"part of the name, any case", ann, "ann l", true},
        {"part of the address, any case", ann, "lee@example", true},
        {"a trailing blank is kept", ann, "lee ", false},
        {"a trailing blank inside the name", ann, "ann ", true},
        {"national digits find an international phone", ann, "07700 900", true},
        {"digits of someone else", ann, "07700 901", false},
        {"a name that is nobody's", noPhone, "zed", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(customerMatchesSearch(row.who, row.search), row.shown) << row.name;

    EXPECT_EQ(customerSubtitle(ann), "Ann.Lee@Example.com  ·  +447700900123");
    // An empty email is left out just like a missing one, and takes the separator with it.
    EXPECT_EQ(customerSubtitle(customer("C", "", "0131 000")), "0131 000");
    EXPECT_EQ(customerSubtitle(noPhone), "");
}

// The text is trimmed, then goes as a whole into one kind of field. An @ anywhere makes it an
// email, even in "Ann @ the bar"; "0abc" counts as a phone despite its letters; the rest is split
// as a name.
TEST(CustomerSearch, TheNewCustomerIsPrefilledFromTheTrimmedSearch)
{
    struct Row {
        const char* search;
        NewCustomerPrefill prefill;
    };
    // For a name the first word is the first name and everything after it the last name, with runs
    // of blanks and tabs made single: "Mary  Anne\tde Vries " gives "Mary" and "Anne de Vries".
    const Row rows[] = {
        {"", {}},
        {"   ", {}},
        {"  ann@example.com ", {.email = "ann@example.com"}},
        {"Ann @ the bar", {.email = "Ann @ the bar"}},
        {"+44 7700 900123", {.phone = "+44 7700 900123"}},
        {"0abc", {.phone = "0abc"}},
        {"Mary  Anne\tde Vries ", {.firstName = "Mary", .lastName = "Anne de Vries"}},
        {"Ann", {.firstName = "Ann"}},
    };
    // Compares the whole prefill, so the fields a row does not name must be empty as well.
    for (const Row& row : rows)
        EXPECT_EQ(prefillFromSearch(row.search), row.prefill) << row.search;
}

// The picker over a container whose online-store client talks to the fake store.
class CustomerPickerTest : public ::testing::Test {
protected:
    QString add(const QString& first, const QString& last, std::optional<QString> email = {},
        std::optional<QString> phone = {})
    {
        FakeShopifyStore::Customer c;
        c.firstName = first;
        c.lastName = last;
        c.email = std::move(email);
        c.phone = std::move(phone);
        return store.addCustomer(c);
    }
    // Points the client at the fake store's own address, with that store's domain and token. It is
    // called while the container member is being initialised, so it may use only members declared
    // before it.
    std::shared_ptr<ShopifyClient> makeClient()
    {
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        return std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    // Waits until the picker leaves "loading", which a failed load does too, so check the state
    // before relying on rows. The dialog deletes itself once closed; do not use the returned
    // pointer after that.
    CustomerPickerDialog* open()
    {
        auto* picker = new CustomerPickerDialog(*container, &window);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->show();
        EXPECT_TRUE(processUntil([&] { return picker->state() != "loading"; }));
        return picker;
    }
    QStringList titles(const CustomerPickerDialog* picker) const
    {
        QStringList out;
        for (int i = 0; i < picker->list()->count(); ++i)
            out.append(picker->list()->item(i)->text());
        return out;
    }
    void click(QListWidget* list, int row)
    {
        // The rectangle is in viewport coordinates, so the click goes to the viewport. The row
        // must be scrolled into view for the click to land on it.
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Pictures go to the directory named in the environment, or else to a temporary one that is
    // removed with the fixture.
    QString picturesDir() const { return qEnvironmentVariable("RAVELIN_PICTURES_DIR", pictures.path()); }

    QTemporaryDir pictures;
    // The order of these members matters. The container's initialiser calls makeClient, which
    // reads the store, so the store comes first. Destruction runs backwards: the window and any
    // picker still in it go before the container they use, and the container goes before the
    // store.
    FakeShopifyStore store;
    std::unique_ptr<state::ProviderContainer> container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, makeClient())});
    QWidget window;
};

TEST_F(CustomerPickerTest, RowsFollowTheSearchAndATapClosesWithThatCustomer)
{
    add("Ann", "Lee", "ann@example.com", "+447700900123");
    add("<b>Bob</b>", "Hart");
    // With no name at all, the email stands in as the row's title.
    add("", "", "carol@example.com");
    window.resize(800, 600);
    window.show();
    CustomerPickerDialog* picker = open();
    ASSERT_EQ(picker->state(), "list");
    // The window is 800 by 600, so these limits are the dialog's own and not forced by the space
    // around it.
    EXPECT_LE(picker->width(), 420);
    EXPECT_LE(picker->height(), 520);
    EXPECT_EQ(titles(picker), (QStringList{"Ann Lee", "<b>Bob</b> Hart", "carol@example.com"}));
    // The row's second line is stored under this role, apart from the title in text().
    EXPECT_EQ(picker->list()->item(0)->data(Qt::UserRole + 1).toString(), "ann@example.com  ·  +447700900123");
    // A platform without an active window gives focus to no widget, so that case is accepted as
    // well.
    EXPECT_TRUE(picker->searchField()->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(picker->searchField()->placeholderText(), "Search name, email or phone…");
    ASSERT_TRUE(picker->grab().toImage().save(picturesDir() + "/customer-picker.png"));

    QTest::keyClicks(picker->searchField(), "07700 9");
    EXPECT_EQ(titles(picker), QStringList{"Ann Lee"});
    picker->searchField()->setText("nobody");
    // The state is "empty" when the search matches nobody, even though the store has three
    // customers.
    EXPECT_EQ(picker->state(), "empty");
    EXPECT_TRUE(picker->findChild<QLabel*>("noCustomers")->isVisible());
    EXPECT_EQ(ravelin::test::clippedTexts(picker), QStringList()) << "the empty list's line shows whole";
    picker->searchField()->setText("HART");
    ASSERT_EQ(titles(picker), QStringList{"<b>Bob</b> Hart"});

    std::optional<ShopifyCustomer> closedWith;
    bool closed = false;
    // The signal carries an optional customer, so a separate flag tells "closed with none" from
    // "not closed yet". It is connected before the click, and the checks run straight after it,
    // without waiting.
    QObject::connect(picker, &CustomerPickerDialog::closedWith, [&](const auto& c) {
        closed = true;
        closedWith = c;
    });
    click(picker->list(), 0);
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_EQ(closedWith->displayName, "<b>Bob</b> Hart");
}

TEST_F(CustomerPickerTest, ANewCustomerIsCreatedFromTheSearchAttachedAndTheListReloaded)
{
    add("Ann", "Lee", "ann@example.com");
    CustomerPickerDialog* picker = open();
    // The blanks around the address stay in the search field, which is checked after cancelling,
    // but are trimmed when the new-customer dialog is filled.
    QTest::keyClicks(picker->searchField(), " dan@example.com ");
    EXPECT_EQ(picker->state(), "empty");

    // Cancelling the new-customer dialog returns to the picker as it was.
    picker->newButton()->click();
    ASSERT_NE(picker->newCustomerDialog(), nullptr);
    picker->newCustomerDialog()->cancelButton()->click();
    // The picker forgets the dialog as soon as it is cancelled, so the next press of the button
    // opens a new one.
    EXPECT_EQ(picker->newCustomerDialog(), nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->searchField()->text(), " dan@example.com ");

    picker->newButton()->click();
    NewCustomerDialog* dialog = picker->newCustomerDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->email()->text(), "dan@example.com");
    EXPECT_EQ(dialog->firstName()->text(), "");
    dialog->firstName()->setText("  Dan ");
    ASSERT_TRUE(dialog->grab().toImage().save(picturesDir() + "/new-customer.png"));

    std::optional<ShopifyCustomer> closedWith;
    QObject::connect(picker, &CustomerPickerDialog::closedWith, [&](const auto& c) { closedWith = c; });
    // Counted before creating, so that the reload shows as exactly one more request whatever was
    // asked for earlier.
    const qsizetype listsBefore = store.operations().count("GetCustomers");
    dialog->createButton()->click();
    // Checked right after the click, before any events run: the dialog must lock at once, so that
    // it cannot be cancelled while the request is under way.
    EXPECT_TRUE(dialog->createButton()->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return closedWith.has_value(); }));
    EXPECT_EQ(closedWith->displayName, "Dan");
    EXPECT_EQ(closedWith->email, "dan@example.com");
    ASSERT_EQ(store.customers().size(), 2);
    EXPECT_EQ(store.customers()[1].firstName, "Dan");
    // The picker has closed by now, so the list is read from the provider itself. Its new value
    // must hold both customers, Ann and Dan.
    ASSERT_TRUE(processUntil([&] { return container->read(customersProvider).isData(); }));
    EXPECT_EQ(store.operations().count("GetCustomers"), listsBefore + 1) << "the list is marked for reloading";
    EXPECT_EQ(container->read(customersProvider).valueOrNull()->size(), 2);
}

TEST_F(CustomerPickerTest, ACreationThatCannotGoAheadSaysWhyAndKeepsWhatWasTyped)
{
    add("Ann", "Lee", "ann@example.com");
    CustomerPickerDialog* picker = open();
    picker->newButton()->click();
    NewCustomerDialog* dialog = picker->newCustomerDialog();
    ASSERT_NE(dialog, nullptr);

    // Blanks alone do not count as a name, and with no email either the dialog refuses by itself;
    // the count of 0 below shows that no request was sent.
    dialog->firstName()->setText("   ");
    dialog->createButton()->click();
    EXPECT_EQ(dialog->errorText(), "Enter at least a name or email.");
    EXPECT_EQ(dialog->findChild<QLabel*>("newCustomerError")->textFormat(), Qt::PlainText);
    EXPECT_EQ(store.operations().count("CreateCustomer"), 0);

    // The same address as Ann's in another case. It gets past the dialog's own check, so the
    // refusal comes from the store.
    dialog->email()->setText("ANN@example.com");
    dialog->phone()->setText("07700 900999");
    dialog->createButton()->click();
    // The button stops being busy when the answer is in. The error text joins a fixed opening with
    // the store's reason, and the typed fields stay as they were for another try.
    ASSERT_TRUE(processUntil([&] { return !dialog->createButton()->isBusy(); }));
    EXPECT_EQ(dialog->errorText(), "Could not create customer: Email has already been taken");
    EXPECT_EQ(dialog->email()->text(), "ANN@example.com");
    EXPECT_EQ(dialog->phone()->text(), "07700 900999");
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(store.customers().size(), 1);
}

TEST(CustomerPickerOffline, WithoutAStoreNoCustomersAreListedAndNoneCanBeCreated)
{
    // A null client stands for a till without a store. The container is declared before the
    // picker, so it is destroyed after it.
    state::ProviderContainer container({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    CustomerPickerDialog picker(container);
    picker.show();
    ASSERT_TRUE(processUntil([&] { return picker.state() == "empty"; }));
    picker.newButton()->click();
    ASSERT_NE(picker.newCustomerDialog(), nullptr);
    // A last name is enough to pass the check for a name or email, so the message below is about
    // the connection and not about the fields.
    picker.newCustomerDialog()->lastName()->setText("Hart");
    picker.newCustomerDialog()->createButton()->click();
    EXPECT_EQ(picker.newCustomerDialog()->errorText(), "Not connected to Shopify.");
}

TEST_F(CustomerPickerTest, AFailedListShowsNoRows)
{
    add("Ann", "Lee");
    // Injected before open, so it is the picker's very first list request that is answered with
    // status 500.
    store.inject({.kind = FakeShopifyStore::Fault::Kind::HttpStatus, .match = "GetCustomers", .status = 500});
    CustomerPickerDialog* picker = open();
    ASSERT_TRUE(processUntil([&] { return container->read(customersProvider).hasError(); }));
    // To the picker a failed load looks like an empty list; the error itself can be seen only in
    // the provider, which is why that is waited for first.
    EXPECT_EQ(picker->state(), "empty");
}

TEST_F(CustomerPickerTest, ThePickerCompletesWithNoneWhenCancelledOrDestroyedWithItsParent)
{
    // The outer optional says whether the coroutine has finished, the inner one which customer it
    // gave. Finished with none is therefore a set outer value holding nullopt.
    std::optional<std::optional<ShopifyCustomer>> result;
    // The lambda is a coroutine and reaches its captures through the lambda object, so it is kept
    // in a named variable that outlives both tasks.
    const auto pick = [&](QWidget* parent) -> QCoro::Task<> { result = co_await showCustomerPicker(*container, parent); };

    auto task = pick(&window);
    // The coroutine runs up to its first suspension inside the call, so the dialog can be found
    // straight away without waiting.
    auto* picker = window.findChild<CustomerPickerDialog*>();
    ASSERT_NE(picker, nullptr);
    picker->cancelButton()->click();
    ASSERT_TRUE(processUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);

    // Cleared so that the second wait cannot be satisfied by the first result.
    result.reset();
    auto parent = std::make_unique<QWidget>();
    auto second = pick(parent.get());
    ASSERT_NE(parent->findChild<CustomerPickerDialog*>(), nullptr);
    // Destroying the parent takes the picker with it without any button being pressed. The waiting
    // coroutine must still finish, with none, or its caller would hang.
    parent.reset();
    ASSERT_TRUE(processUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
}

} // namespace
