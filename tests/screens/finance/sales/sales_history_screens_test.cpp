/*
 * Checks the sales history page's layout and the payment analytics screen with its fee rates. The
 * layout part measures how the tabs share the height of a short and a tall window. The fee part
 * runs the real client against a fake shop server and keeps its rates in a temporary local store,
 * so what is typed, stored and shown can be compared end to end. The order of loading matters
 * there: transactions are read through the payouts, so the payouts must have arrived first, or the
 * screen stays empty until it is refreshed. The last tests cover that order and a failed read.
 */
#include "screens/finance/sales/fee_rate_editor.h"
#include "screens/finance/sales/finance_payment_analytics_screen.h"
#include "screens/finance/sales/finance_sales_history_screen.h"
#include "screens/finance/sales/history_panels.h"

#include "fakes/fake_shopify_store.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/online_store/payouts_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/sales/payment_rates_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/core/signed_in_store.h"
#include "support/refusing_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ravelin;
using namespace ravelin::sales;
using test::await;
using test::processUntil;

namespace {

struct SalesHistoryLayout : test::SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        start({state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(
            cloudFunctionsProvider, std::make_shared<platform::EmbeddedCloudFunctions>())});
    }
    // The screen was given a reference to the container, so it goes before the base class ends the
    // session.
    void TearDown() override
    {
        screen.reset();
        SignedInStore::TearDown();
    }
    std::unique_ptr<FinanceSalesHistoryScreen> screen;
};

} // namespace

TEST_F(SalesHistoryLayout, ThePageScrollsAsOneAndTheTabsKeep320PixelsOnAShortWindow)
{
    screen = std::make_unique<FinanceSalesHistoryScreen>(*container);
    screen->resize(800, 400);
    screen->show();
    // The third section is the last to be added. The short wait after it lets the layout settle,
    // since adding a section moves everything below it.
    ASSERT_TRUE(processUntil([&] { return screen->sectionSlot(2)->findChild<QWidget*>("timeOfDaySection") != nullptr; }));
    test::processFor(50);
    // In a window 400 pixels high the tabs' share of the view would be less than their minimum, so
    // the minimum holds and the page has to scroll to make room.
    EXPECT_EQ(screen->tabs()->height(), FinanceSalesHistoryScreen::kTabsMinimumHeight);
    EXPECT_GT(screen->scroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(screen->tabs()->tabText(0), "Shopify");
    EXPECT_EQ(screen->tabs()->tabText(1), "Stripe");
    EXPECT_EQ(screen->tabs()->tabText(2), "Reconcile");
    // The sections' slots stand above the income summary (which is hidden while it has
    // nothing to show, its geometry then left from an earlier layout) and the tabs.
    QWidget* content = screen->scroll()->widget();
    const QWidget* income = content->findChild<QWidget*>("incomeByMonth");
    // Adding 1 lets two slots share a position, so this is the same test as "not below" in the
    // next line.
    EXPECT_LT(screen->sectionSlot(0)->y(), screen->sectionSlot(1)->y() + 1);
    EXPECT_LE(screen->sectionSlot(1)->y(), screen->sectionSlot(2)->y());
    EXPECT_LT(screen->sectionSlot(2)->geometry().bottom(), screen->tabs()->y());
    if (income->isVisible()) {
        EXPECT_LE(screen->sectionSlot(2)->y(), income->y());
        EXPECT_LT(income->y(), screen->tabs()->y());
    }
    // What the Shopify tab drew after the screen was shown shows too.
    bool tabShows = false;
    // Visibility is asked relative to the screen, so a label scrolled out of view still counts
    // while one on a hidden widget does not.
    for (const QLabel* label : screen->tabs()->widget(0)->findChildren<QLabel*>())
        tabShows = tabShows || (label->isVisibleTo(screen.get()) && !label->text().isEmpty());
    EXPECT_TRUE(tabShows);

    screen->resize(800, 1200);
    // The new height arrives with a later layout pass, so the test waits for the tabs to outgrow
    // the minimum before it compares the exact share of the viewport.
    ASSERT_TRUE(processUntil([&] { return screen->tabs()->height() > FinanceSalesHistoryScreen::kTabsMinimumHeight; }));
    EXPECT_EQ(screen->tabs()->height(), qRound(screen->scroll()->viewport()->height() * FinanceSalesHistoryScreen::kTabsShare));
}

namespace {

// The container and the repositories made by hand in these tests use this same id, so both read
// and write the same rates.
const QString kFeesStoreId = QStringLiteral("kestrel_myshopify_com");

// The amount is fixed at 10.00 whatever transactions are added to the payout. The screen's figures
// come from the transactions, so the two need not agree.
QJsonObject feesPayout(const QString& id, const QString& status)
{
    return QJsonObject{{"id", id}, {"date", "2026-07-01"}, {"status", status}, {"amount", "10.00"}, {"currency", "GBP"},
        {"summary", QJsonObject{{"charges_gross_amount", "10.00"}}}};
}

// Amounts and fees are decimal strings, and a refund has a negative amount. The net is left at "0"
// because the expected figures follow from amount and fee alone. The source is the payment method
// by which the rows are grouped.
QJsonObject feesTransaction(const QString& type, const QString& amount, const QString& fee, const QString& source)
{
    return QJsonObject{{"type", type}, {"source_type", source}, {"amount", amount}, {"fee", fee}, {"net", "0"}, {"test", false}};
}

// The payout transactions read from the store, but the first read fails as a dropped
// connection would.
class TransactionsFailingFirst : public ShopifyPayoutTransactionsNotifier {
protected:
    // As this is a coroutine, the exception is kept in the task and surfaces when the task is
    // awaited, like a failure in the real fetch. The count belongs to the notifier, so a retry
    // succeeds as long as it fetches again on the same object.
    QCoro::Task<QList<ShopifyPayoutTransaction>> fetch(state::ProviderContainer& container) override
    {
        if (reads_++ == 0)
            throw std::runtime_error("the connection dropped");
        co_return co_await ShopifyPayoutTransactionsNotifier::fetch(container);
    }

private:
    int reads_ = 0;
};

struct TransactionFees : ::testing::Test {
    TransactionFees() { platform::CrashLog::init(); }
    // The screen goes first because it was built on a reference to the container.
    ~TransactionFees() override
    {
        screen.reset();
        container.reset();
    }

    // Builds the container and the screen and returns once the transactions and the rates have
    // been read. A test can pass its own document store, such as one that refuses writes, and
    // further overrides. Data that the first read should find has to be in the fake shop or the
    // local store before the call.
    void open(std::shared_ptr<platform::DocumentStore> documents = {}, std::vector<state::ProviderOverride> more = {})
    {
        ShopifyTransport transport;
        transport.baseUrl = shopify.baseUrl();
        auto client = std::make_shared<ShopifyClient>(shopify.domain(), shopify.accessToken(), ShopifyClient::kApiVersion, transport);
        std::vector<state::ProviderOverride> overrides{
            state::overrideWithValue(shopifyClientProvider, client),
            state::overrideWithValue(documentStoreProvider, documents ? documents : local),
            state::overrideWithValue(storeIdProvider, kFeesStoreId),
        };
        for (state::ProviderOverride& extra : more)
            overrides.push_back(std::move(extra));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // The payouts are read first, as the screen is reached after the shell read them.
        container->read(shopifyPayoutsProvider);
        ASSERT_TRUE(processUntil([&] { return !container->read(shopifyPayoutsProvider).isLoading(); }));
        screen = std::make_unique<FinancePaymentAnalyticsScreen>(*container);
        screen->resize(900, 1000);
        screen->show();
        // Finished loading includes having failed, so a test with a failing read gets past this
        // wait and checks the error itself. The add button becomes enabled once the rates are
        // there.
        ASSERT_TRUE(processUntil([&] { return !container->read(shopifyPayoutTransactionsProvider).isLoading(); }));
        ASSERT_TRUE(processUntil([&] { return screen->addButton() && screen->addButton()->isEnabled(); }));
    }
    QStringList texts() const
    {
        QStringList out;
        for (const QLabel* label : screen->findChildren<QLabel*>()) {
            if (label->isVisibleTo(screen.get()) && !label->text().isEmpty())
                out.append(label->text());
        }
        return out;
    }
    // The figure is looked up by the object name of its card. A card that is not there gives an
    // empty text.
    QString figure(const char* name) const
    {
        const QWidget* host = screen->findChild<QWidget*>(QLatin1String(name));
        return host ? host->findChild<QLabel*>("figureValue")->text() : QString();
    }
    // Cells of one column share an object name, so the row is picked by the "method" property.
    // Null means the method has no such cell, which the tests use both to wait for a row and to
    // show that there is none.
    const QLabel* cell(const QString& method, const char* name) const
    {
        for (const QLabel* label : screen->findChildren<QLabel*>(QLatin1String(name))) {
            if (label->property("method") == method)
                return label;
        }
        return nullptr;
    }
    // An empty method opens a blank form through the add button; any other clicks the edit button
    // in that method's row. The editor is looked up straight afterwards, so it has to open within
    // the click, and null means that none did.
    FeeRateEditor* editorFor(const QString& method)
    {
        if (method.isEmpty())
            screen->addButton()->click();
        for (QWidget* row : screen->findChildren<QWidget*>("rateRow")) {
            if (row->property("method") == method)
                row->findChild<QToolButton*>("editRate")->click();
        }
        return screen->findChild<FeeRateEditor*>();
    }
    bool saved(FeeRateEditor* editor)
    {
        // The editor may be deleted when it closes, and a plain pointer would then dangle inside
        // the wait. Being gone and being hidden both count as saved, so callers fetch a new editor
        // afterwards.
        QPointer<FeeRateEditor> watched(editor);
        editor->saveButton()->click();
        return processUntil([&] { return !watched || !watched->isVisible(); });
    }
    // Reads the local store directly through a new repository, past the screen's providers and any
    // refusing wrapper. An empty result means no rates were ever written, unlike a stored list
    // that has become empty.
    std::optional<PaymentRateConfig> stored() const
    {
        return await(FirestorePaymentRatesRepository(local, kFeesStoreId).get()).config;
    }

    // The directory is declared before the store because the store's path is taken from it, and
    // because members are destroyed in reverse, so the database is closed before its folder is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDocumentStore> local = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    fakes::FakeShopifyStore shopify;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<FinancePaymentAnalyticsScreen> screen;
};

} // namespace

TEST_F(TransactionFees, ARateTypedAsPercentagesIsStoredAsFractionsAndReopensAsTyped)
{
    open();
    FeeRateEditor* editor = editorFor({});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->onlineFixedField()->text(), "0.00");
    // The method is stored trimmed and in lower case, as it is the key of the rate, and is shown
    // again with a capital.
    editor->methodField()->setText(" Visa ");
    editor->onlineRateField()->setText("1.5");
    editor->inPersonRateField()->setText("2.5");
    editor->inPersonFixedField()->setText("0.2");
    ASSERT_TRUE(saved(editor));
    ASSERT_TRUE(stored());
    ASSERT_EQ(stored()->rates.size(), 1);
    EXPECT_EQ(stored()->rates[0].method, "visa");
    // Typed percentages are divided by 100: 1.5 becomes 0.015. A fixed fee of zero is left out of
    // the summary line, which is why the online part shows no pounds.
    EXPECT_DOUBLE_EQ(stored()->rates[0].onlineRatePct, 0.015);
    ASSERT_TRUE(processUntil([&] { return texts().contains("Online: 1.50%  ·  In-person: 2.50% + £0.20"); }));
    EXPECT_TRUE(texts().contains("Visa"));

    FeeRateEditor* again = editorFor("visa");
    ASSERT_NE(again, nullptr);
    // The method cannot be changed on an existing rate, since a new key would add a second rate
    // instead of replacing this one.
    EXPECT_FALSE(again->methodField()->isEnabled());
    EXPECT_EQ(again->onlineRateField()->text(), "1.50");
    EXPECT_EQ(again->inPersonFixedField()->text(), "0.20");
    again->onlineRateField()->setText("1.2");
    ASSERT_TRUE(saved(again));
    // Saved again under the same key, it replaces the rate.
    ASSERT_EQ(stored()->rates.size(), 1);
    EXPECT_DOUBLE_EQ(stored()->rates[0].onlineRatePct, 0.012);

    screen->findChild<QToolButton*>("deleteRate")->click();
    ASSERT_TRUE(processUntil([&] { return texts().contains("No fee rates configured"); }));
    // Deleting the last rate leaves a stored configuration with an empty list, so stored() still
    // holds a value here.
    EXPECT_TRUE(stored()->rates.isEmpty());
}

TEST_F(TransactionFees, AFormThatDoesNotReadIsRefusedAndAFailedSaveKeepsTheSheet)
{
    const auto refusing = std::make_shared<test::RefusingStore>(local);
    open(refusing);
    FeeRateEditor* editor = editorFor({});
    // The comma is not taken as a decimal point. One click reports both this and the missing
    // method, so all the mistakes are seen together.
    editor->onlineRateField()->setText("1,5");
    editor->saveButton()->click();
    EXPECT_EQ(editor->message("method"), "Required");
    EXPECT_EQ(editor->message("onlineRate"), "Enter a number, such as 1.50");
    // Gives a write that had been started by mistake the time to reach the store before it is
    // checked to be empty.
    test::processFor(20);
    EXPECT_FALSE(stored());

    editor->methodField()->setText("amex");
    editor->onlineRateField()->setText("2.9");
    // Refusal is switched on here and not earlier, so the form is valid this time and the store
    // alone causes the failure.
    refusing->refuse("payment_rates");
    editor->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return !editor->message("save").isEmpty(); }));
    EXPECT_EQ(editor->message("save"), "Save failed: " + test::RefusingStore::kRefused);
    EXPECT_TRUE(editor->isVisible());
    // The text stays as it was typed, not reformatted to 2.90, so the user can simply press Save
    // again.
    EXPECT_EQ(editor->onlineRateField()->text(), "2.9");
    EXPECT_FALSE(stored());
}

TEST_F(TransactionFees, ActualFeesBesideTheConfiguredRate)
{
    // visa: £1,000.00 of sales less £0 refunds, £21.50 of fees: 2.15 %; master 2.25 %,
    // amex 1.75 %; shop_pay only refunds; klarna has no configured rate.
    shopify.addPayout(feesPayout("p1", "paid"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "1000.00", "21.50", "visa"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "800.00", "18.00", "master"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "400.00", "7.00", "american_express"));
    shopify.addBalanceTransaction("p1", feesTransaction("refund", "-20.00", "0.00", "shop_pay"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "100.00", "3.00", "Klarna_UK"));
    PaymentRateConfig config;
    // The configured rate shown is the mean of the two, (1.5% + 2.5%) / 2 = 2.00%. Klarna is left
    // out on purpose, to give a row without one.
    for (const char* method : {"american_express", "master", "shop_pay", "visa"})
        config.rates.append(PaymentMethodRate{.method = method, .onlineRatePct = 0.015, .inPersonRatePct = 0.025});
    config.lastUpdated = QDateTime::currentDateTime();
    // Written before the screen opens, so that the first read of the rates already finds them.
    await(FirestorePaymentRatesRepository(local, kFeesStoreId).save(config, {}));
    open();
    ASSERT_TRUE(processUntil([&] { return cell("visa", "config") != nullptr; }));
    struct Case {
        const char* method;
        QString actual;
        QString config;
        QString delta;
        QColor tone;
    };
    // The tone follows the difference: 0.15 above the configured rate is still green, 0.25 above
    // is orange and anything below is blue. With refunds alone shop_pay has no sales to divide by,
    // so its rate is 0.00%. Klarna's invalid colour means that no tone is checked.
    const Case cases[] = {{"visa", "2.15%", "2.00%", "+0.15%", kHistoryGreen}, {"master", "2.25%", "2.00%", "+0.25%", kHistoryOrange},
        {"american_express", "1.75%", "2.00%", "-0.25%", kHistoryBlue}, {"shop_pay", "0.00%", "2.00%", "-2.00%", kHistoryBlue},
        {"Klarna_UK", "3.00%", "—", "—", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(cell(c.method, "actual")->text(), c.actual);
        EXPECT_EQ(cell(c.method, "config")->text(), c.config);
        EXPECT_EQ(cell(c.method, "delta")->text(), c.delta);
        if (c.tone.isValid()) {
            EXPECT_EQ(cell(c.method, "delta")->property("tint").toString(), c.tone.name());
        }
    }
    EXPECT_TRUE(texts().contains("Klarna_UK"));
    EXPECT_TRUE(texts().contains("Amex"));
    // Sales are 1,000 + 800 + 400 + 100 less the refund of 20, so 2,280. Fees are 21.50 + 18 + 7 +
    // 3 = 49.50, shown as £50, but the rate uses the unrounded sum: 49.50 / 2,280 = 2.17%.
    EXPECT_EQ(figure("totalNetSales"), "£2,280");
    EXPECT_EQ(figure("totalFees"), "£50");
    EXPECT_EQ(figure("effectiveRate"), "2.17%");
}

TEST_F(TransactionFees, NoTransactionsAForbiddenPayoutsListOrPayoutsStillLoadingShowTheEmptyCard)
{
    struct Case {
        const char* what;
        int status;
    };
    // Status 0 stands for no fault. In the second case a payout with a sale does exist, so the
    // empty card there comes from the refused list and not from missing data.
    for (const Case c : {Case{"no payouts", 0}, Case{"a 403", 403}}) {
        SCOPED_TRACE(c.what);
        if (c.status) {
            shopify.addPayout(feesPayout("p1", "paid"));
            shopify.addBalanceTransaction("p1", feesTransaction("charge", "10.00", "0.20", "visa"));
            fakes::FakeShopifyStore::Fault forbidden;
            forbidden.match = "/shopify_payments/payouts.json";
            forbidden.status = c.status;
            forbidden.times = 5;
            shopify.inject(forbidden);
        }
        open();
        EXPECT_TRUE(texts().contains("No transaction data available"));
        EXPECT_EQ(figure("totalNetSales"), "£0");
        EXPECT_EQ(figure("totalFees"), "£0");
        EXPECT_EQ(figure("effectiveRate"), "0.00%");
        EXPECT_TRUE(texts().contains("No fee rates configured"));
        // The next pass has open() replace the container before the screen, so the old screen is
        // removed here first; otherwise it would outlive the container it refers to.
        screen.reset();
        container.reset();
    }
}

TEST_F(TransactionFees, AFailedReadShowsTheErrorCardAndRetryReadsAgain)
{
    shopify.addPayout(feesPayout("p1", "paid"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "200.00", "3.00", "visa"));
    std::vector<state::ProviderOverride> failing;
    // The factory puts the failing notifier in place of the usual one, while the payouts and the
    // rates load as in the other tests.
    failing.push_back(state::overrideProvider(shopifyPayoutTransactionsProvider,
        std::function<std::unique_ptr<ShopifyPayoutTransactionsNotifier>(state::Ref&)>(
            [](state::Ref&) { return std::unique_ptr<ShopifyPayoutTransactionsNotifier>(new TransactionsFailingFirst); })));
    open({}, std::move(failing));
    ASSERT_TRUE(container->read(shopifyPayoutTransactionsProvider).hasError());
    const QWidget* card = screen->findChild<QWidget*>("breakdownError");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(texts().contains("Could not load payout transactions: the connection dropped"));
    // After a failed read no rows are drawn, so the first "visa" cell to appear can come from the
    // retry alone: 3.00 / 200.00 = 1.50%.
    EXPECT_EQ(cell("visa", "actual"), nullptr);
    card->findChild<QPushButton*>("retry")->click();
    ASSERT_TRUE(processUntil([&] { return cell("visa", "actual") != nullptr; }));
    EXPECT_TRUE(processUntil([&] { return screen->findChild<QWidget*>("breakdownError") == nullptr; }));
    EXPECT_EQ(cell("visa", "actual")->text(), "1.50%");
    EXPECT_EQ(figure("totalNetSales"), "£200");
}

TEST_F(TransactionFees, TransactionsFirstReadWhilePayoutsLoadStayEmptyUntilRefresh)
{
    shopify.addPayout(feesPayout("p1", "paid"));
    shopify.addBalanceTransaction("p1", feesTransaction("charge", "200.00", "3.00", "visa"));
    ShopifyTransport transport;
    transport.baseUrl = shopify.baseUrl();
    // The container is built by hand because open() waits for the payouts before it makes the
    // screen, and here the screen has to come first.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(shopifyClientProvider,
            std::make_shared<ShopifyClient>(shopify.domain(), shopify.accessToken(), ShopifyClient::kApiVersion, transport)),
        state::overrideWithValue(documentStoreProvider, std::shared_ptr<platform::DocumentStore>(local)),
        state::overrideWithValue(storeIdProvider, kFeesStoreId),
    });
    screen = std::make_unique<FinancePaymentAnalyticsScreen>(*container);
    screen->show();
    // Both reads have ended by the next check, so the empty card is not just a loading state: the
    // transactions were read while there were no payouts and are not read again when these arrive.
    ASSERT_TRUE(processUntil([&] { return container->read(shopifyPayoutsProvider).isData(); }));
    ASSERT_TRUE(processUntil([&] { return !container->read(shopifyPayoutTransactionsProvider).isLoading(); }));
    EXPECT_TRUE(texts().contains("No transaction data available"));
    // Refreshing reads the transactions again, now with the payouts known, and the sale appears.
    screen->refreshButton()->click();
    ASSERT_TRUE(processUntil([&] { return cell("visa", "actual") != nullptr; }));
    EXPECT_EQ(cell("visa", "actual")->text(), "1.50%");
    EXPECT_EQ(figure("totalNetSales"), "£200");
}
