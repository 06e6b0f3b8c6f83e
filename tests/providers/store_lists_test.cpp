/*
 * Runs the lists and settings kept in the document store through loading, full sync, sign-out and
 * saving, on the embedded store with the application's real areas. A test stores the connection
 * settings, starts the container, signs in where a list needs it, writes documents straight to the
 * store and then turns the event loop until the notifiers show them. Two ways of looking are kept
 * apart throughout: a read through the container rebuilds a list that has been invalidated, while
 * the state of a notifier reference shows what it holds without rebuilding it.
 */
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/accounting/vat_returns_provider.h"
#include "providers/full_data_sync.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/capital_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/loans_provider.h"
#include "providers/payables/planned_payments_provider.h"
#include "providers/payables/recurring_costs_provider.h"
#include "providers/people/employees_provider.h"
#include "providers/people/payroll_config_provider.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// Gives the fixture the application's areas in place of its empty registry. This has to happen in
// the constructor, because start() hands the pointer to the container and a later change would not
// reach it.
struct StoreListsTest : test::StoreFixture {
    StoreListsTest() { areas = applicationLogic(); }

    // One stored document for each of the lists and settings of the full data sync.
    void seedEveryList()
    {
        // One date serves every date field, so no document depends on the order of its dates.
        const QString day = "2026-03-05T00:00:00.000";
        // Each document has to load into something other than the initial value of its list or
        // setting, since Recorder takes a difference from that value as the sign of a load. The
        // bank account therefore stores month 1, where the default is 4.
        const QList<QPair<QString, QVariantMap>> documents = {
            {"invoices/i1", {{"id", "i1"}, {"supplierName", "Acme"}, {"invoiceDate", day}, {"invoiceAmount", 10.0}}},
            {"bank_statements/s1",
                {{"id", "s1"}, {"importDate", day}, {"startDate", day}, {"endDate", day}, {"transactionCount", qint64(3)}}},
            {"bank_ledger/l1",
                {{"id", "l1"}, {"date", day}, {"description", "Rent"}, {"amount", -500.0}, {"sourceStatementId", "s1"},
                    {"importedAt", day}}},
            {"bank_category_rules/r1", {{"id", "r1"}, {"pattern", "tesco"}, {"createdAt", day}, {"active", true}}},
            {"bank_custom_categories/c1", {{"id", "c1"}, {"name", "Repairs"}}},
            {"config/bank_account", {{"sortCode", "12-34-56"}, {"fiscalYearStartMonth", qint64(1)}}},
            {"loans/n1", {{"id", "n1"}, {"name", "Bank loan"}, {"startDate", day}}},
            {"config/capital", {{"totalBorrowed", 10000.0}, {"startDate", day}}},
            {"config/capital/transactions/t1", {{"id", "t1"}, {"date", day}, {"type", "funding"}}},
            {"recurring_costs/rc1", {{"id", "rc1"}, {"name", "Rent"}, {"nextDate", day}}},
            {"planned_payments/p1", {{"id", "p1"}, {"invoiceId", "i1"}, {"plannedDate", day}}},
            {"vat_returns/v1", {{"id", "v1"}, {"periodStart", day}}},
            {"config/hmrc", {{"vrn", "123456789"}, {"useSandbox", true}}},
            {"suppliers/u1", {{"id", "u1"}, {"name", "Acme"}}},
            {"supplier_orders/o1", {{"id", "o1"}, {"supplierId", "u1"}, {"createdAt", day}}},
            {"supplier_catalogue/sp1",
                {{"id", "sp1"}, {"supplierId", "u1"}, {"priceListId", "pl1"}, {"supplierName", "Gin"}, {"price", 9.5},
                    {"importedAt", day}}},
            {"parsing_templates/u1", {{"supplierId", "u1"}}},
            {"reorder_thresholds/101",
                {{"variantId", "gid://shopify/ProductVariant/101"}, {"productTitle", "Gin"}, {"variantTitle", "70cl"},
                    {"threshold", qint64(2)}, {"reorderQty", qint64(6)}}},
            {"employees/e1",
                {{"id", "e1"}, {"name", "Ann Archer"}, {"startDate", day}, {"lastUpdated", day}}},
            {"payroll_runs/r1",
                {{"id", "r1"}, {"periodStart", day}, {"periodEnd", day}, {"paymentDate", day}, {"createdAt", day}}},
            {"config/payroll", {{"payeReference", "123/AB456"}}},
        };
        // Each write is awaited, so the whole set is in the store when this returns. The paths are
        // relative: "loans/n1" is written to "stores/kestrel_myshopify_com/loans/n1".
        for (const auto& [relative, data] : documents)
            await(store->set(path(relative), data));
    }
};

// Listens to one shared list and notes its name whenever it falls back to its
// initial value (the state it starts from on every rebuild).
struct Recorder {
    // Provider names in the order their resets were notified, repeats included.
    std::vector<QString> resets;
    // One check for each followed provider, true once its state differs from the initial value.
    std::vector<std::function<bool()>> loaded;
    // Held as long as the recorder. The listeners capture its address, so a recorder must not be
    // copied or moved once it follows something.
    std::vector<state::Subscription> subscriptions;

    // The default for initial is a value-initialised state: an empty list, an empty optional or a
    // default settings object. A provider that starts from something else needs its initial value
    // passed in.
    template <typename N>
    void follow(
        state::ProviderContainer& container, const state::NotifierProvider<N>& provider, typename N::State initial = {})
    {
        // The name is copied into the listener, whereas the check added below keeps references to
        // the container and the provider, which must both outlive the recorder.
        subscriptions.push_back(container.listen(
            provider, [this, initial, name = provider.name()](const auto&, const typename N::State& next) {
                // A load that brings data also notifies, but with a different value, so it adds no
                // name.
                if (next == initial)
                    resets.push_back(name);
            }));
        loaded.push_back([&container, &provider, initial] { return container.read(provider) != initial; });
    }
    bool allLoaded() const
    {
        // True for an empty recorder too, so the providers have to be followed before this is
        // waited on.
        return std::all_of(loaded.begin(), loaded.end(), [](const auto& f) { return f(); });
    }
};

// The lists are followed in another order than the expected one, invoices first instead of
// suppliers, so a match cannot come from the order of listening.
TEST_F(StoreListsTest, TheFullDataSyncReloadsTheTwentyOneListsInItsOrder)
{
    configure();
    start();
    signIn();
    seedEveryList();

    Recorder recorder;
    recorder.follow(*container, invoicesProvider);
    recorder.follow(*container, bankStatementsProvider);
    recorder.follow(*container, bankLedgerProvider);
    recorder.follow(*container, bankCategoryRulesProvider);
    recorder.follow(*container, bankCustomCategoriesProvider);
    recorder.follow(*container, bankAccountConfigProvider);
    recorder.follow(*container, loansProvider);
    recorder.follow(*container, capitalProvider);
    recorder.follow(*container, capitalTransactionsProvider);
    recorder.follow(*container, recurringCostsProvider);
    recorder.follow(*container, plannedPaymentsProvider);
    recorder.follow(*container, vatReturnsProvider);
    recorder.follow(*container, hmrcConfigProvider);
    recorder.follow(*container, suppliersProvider);
    recorder.follow(*container, supplierOrdersProvider);
    recorder.follow(*container, supplierCatalogueProvider);
    recorder.follow(*container, parsingTemplatesProvider);
    recorder.follow(*container, reorderThresholdsProvider);
    recorder.follow(*container, employeesProvider);
    recorder.follow(*container, payrollRunsProvider);
    recorder.follow(*container, payrollConfigProvider);
    // A fall back to the initial value can be seen only in a list that has left it, so the sync
    // must wait until each one has loaded.
    ASSERT_TRUE(processUntil([&] { return recorder.allLoaded(); }));

    // The order of the areas' registration: suppliers, purchasing, payables, accounting, people.
    const std::vector<QString> order = {"suppliersProvider", "supplierCatalogueProvider", "parsingTemplatesProvider",
        "reorderThresholdsProvider", "supplierOrdersProvider", "invoicesProvider", "bankStatementsProvider",
        "bankLedgerProvider", "bankCategoryRulesProvider", "bankCustomCategoriesProvider", "bankAccountConfigProvider",
        "loansProvider", "capitalProvider", "capitalTransactionsProvider", "recurringCostsProvider",
        "plannedPaymentsProvider", "vatReturnsProvider", "hmrcConfigProvider", "employeesProvider",
        "payrollRunsProvider", "payrollConfigProvider"};
    // The second round shows that a sync leaves the lists in a state from which the next one
    // resets them in the same order.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        recorder.resets.clear();
        syncAllFirestoreData(*container);
        // Compared before the event loop turns again, so the resets have to be notified during the
        // sync call itself, each list exactly once.
        EXPECT_EQ(recorder.resets, order);
        // Brings the lists back to loaded, as the next round and the double sync below start from
        // there.
        ASSERT_TRUE(processUntil([&] { return recorder.allLoaded(); }));
    }

    // Twice in a row: the second sync drops the loads of the first, and every list
    // still loads again.
    syncAllFirestoreData(*container);
    syncAllFirestoreData(*container);
    ASSERT_TRUE(processUntil([&] { return recorder.allLoaded(); }));
    // The id comes from the document's field and not from its path, which ends in just "101".
    EXPECT_EQ(container->read(reorderThresholdsProvider).first().variantId, "gid://shopify/ProductVariant/101");
    EXPECT_EQ(container->read(hmrcConfigProvider), (HmrcConfig{"123456789", true}));
}

// Loans are loaded here without a sign-in; the connection settings are enough for this list.
TEST_F(StoreListsTest, AListNobodyWatchesIsRebuiltOnlyWhenNextRead)
{
    configure();
    start();
    seedEveryList();
    // Taking the notifier builds the list and starts its load without adding a listener. The
    // reference is used below to look at the state without causing a rebuild.
    LoansNotifier& loans = container->notifier(loansProvider);
    ASSERT_TRUE(processUntil([&] { return loans.state().size() == 1; }));

    // Stored before the sync, so that a reload, if one ran, would show two loans instead of one.
    await(store->set(path("loans/n2"), {{"id", "n2"}, {"name", "Second"}, {"startDate", "2026-04-01T00:00:00.000"}}));
    syncAllFirestoreData(*container);
    // Nothing can be waited for when nothing should happen, so the loop runs for a fixed time in
    // which an unwanted reload would appear.
    processFor(200);
    EXPECT_EQ(loans.state().size(), 1u); // not rebuilt, not loaded again

    EXPECT_TRUE(container->read(loansProvider).isEmpty()); // rebuilt now, from the empty list
    // The same reference sees the new load, so the rebuild keeps the notifier object and replaces
    // its state.
    ASSERT_TRUE(processUntil([&] { return loans.state().size() == 2; }));
    // n1 starts on 5 March and n2 on 1 April, so n2 comes first although it was stored later.
    EXPECT_EQ(loans.state().first().id, "n2"); // newest start first
}

// Covers a list with a listener attached, which is rebuilt at sign-out and must not take up the
// store's changes again while signed out.
TEST_F(StoreListsTest, ALiveListStartedBeforeSignOutIsStoppedAfterIt)
{
    configure();
    start();
    signIn();
    const QString day = "2026-03-05T00:00:00.000";
    await(store->set(path("invoices/i1"), {{"id", "i1"}, {"supplierName", "Acme"}, {"invoiceDate", day}, {"invoiceAmount", 10.0}}));
    // Takes the list's size at each notification, so a late snapshot is caught even if the state
    // is replaced again afterwards.
    std::vector<qsizetype> counts;
    auto sub = container->listen(
        invoicesProvider, [&](const auto&, const QList<Invoice>& next) { counts.push_back(next.size()); });
    ASSERT_TRUE(processUntil([&] { return container->read(invoicesProvider).size() == 1; }));

    signOut();
    EXPECT_TRUE(container->read(invoicesProvider).isEmpty());
    // Drops the notifications of the load and of the sign-out, leaving just those caused by the
    // write that follows.
    counts.clear();
    // A store listener still running would report this invoice.
    await(store->set(path("invoices/i2"), {{"id", "i2"}, {"supplierName", "Acme"}, {"invoiceDate", day}, {"invoiceAmount", 10.0}}));
    processFor(600);
    EXPECT_TRUE(counts.empty());

    // Signing in again starts the list afresh.
    await(auth->signIn("ann@example.com", "secret-password"));
    // Two rows, because i2 was stored while signed out and is picked up by the new start along
    // with i1.
    ASSERT_TRUE(processUntil([&] { return container->read(invoicesProvider).size() == 2; }));
}

// The counterpart without a listener: no one triggers a rebuild at sign-out, so the stopping of
// the store's updates has to be seen in the notifier's own state.
TEST_F(StoreListsTest, ALiveListNobodyListensToAlsoStopsAtSignOut)
{
    configure();
    start();
    signIn();
    await(store->set(path("suppliers/b"), {{"id", "b"}, {"name", "beta"}}));
    SuppliersNotifier& suppliers = container->notifier(suppliersProvider);
    ASSERT_TRUE(processUntil([&] { return suppliers.state().size() == 1; }));
    // The second supplier arrives with no sync or read in between, which proves the list is
    // following the store before the sign-out is tried.
    await(store->set(path("suppliers/z"), {{"id", "z"}, {"name", "Zeta"}}));
    ASSERT_TRUE(processUntil([&] { return suppliers.state().size() == 2; }));
    // The comparison goes by character code, where "Z" is 90 and "b" is 98.
    EXPECT_EQ(suppliers.state().first().name, "Zeta"); // capitals sort first

    signOut();
    await(store->set(path("suppliers/c"), {{"id", "c"}, {"name", "Gamma"}}));
    processFor(600);
    // This must come before the container read below, which rebuilds the list and would empty it
    // either way.
    EXPECT_EQ(suppliers.state().size(), 2u); // no snapshot reached it after the sign-out
    EXPECT_TRUE(container->read(suppliersProvider).isEmpty());
}

TEST_F(StoreListsTest, WithoutAStoreIdNothingIsLoaded)
{
    // Filled under the real store's path, so a load that went there despite the missing settings
    // would be noticed as well.
    seedEveryList();
    start(); // no connection settings: the placeholder store is never read
    // A loan under the placeholder id makes a load from that path visible; without it an empty
    // list would prove nothing.
    await(store->set("stores/unconfigured-store/loans/n1", {{"id", "n1"}, {"name", "Loan"}}));
    LoansNotifier& loans = container->notifier(loansProvider);
    BankAccountConfigNotifier& bankAccount = container->notifier(bankAccountConfigProvider);
    HmrcConfigNotifier& hmrc = container->notifier(hmrcConfigProvider);
    processFor(400);
    EXPECT_TRUE(loans.state().isEmpty());
    EXPECT_EQ(bankAccount.state(), BankAccountConfig());
    // The default month, where the seeded document has 1.
    EXPECT_EQ(bankAccount.state().fiscalYearStartMonth, 4);
    EXPECT_EQ(hmrc.state(), std::nullopt);
}

// Rows are written so that order and filtering show: one rule is inactive, one cost has no name,
// and the category that sorts first is stored second.
TEST_F(StoreListsTest, ListsLoadInTheStoresOrderAndSettingsFallBackToTheirDefaults)
{
    configure();
    start();
    const QString made = "2026-03-05T00:00:00.000";
    await(store->set(path("bank_category_rules/r1"), {{"id", "r1"}, {"pattern", "tesco"}, {"createdAt", made}, {"active", true}}));
    await(store->set(path("bank_category_rules/r2"), {{"id", "r2"}, {"pattern", "old"}, {"createdAt", made}, {"active", false}}));
    await(store->set(path("bank_custom_categories/c1"), {{"id", "c1"}, {"name", "b"}}));
    await(store->set(path("bank_custom_categories/c2"), {{"id", "c2"}, {"name", "A"}}));
    await(store->set(path("recurring_costs/x"), {{"id", "x"}, {"amount", 5.0}})); // no name: not listed
    await(store->set(path("recurring_costs/y"), {{"id", "y"}, {"name", "Rent"}, {"amount", qint64(900)}}));

    const auto& rules = container->notifier(bankCategoryRulesProvider);
    const auto& categories = container->notifier(bankCustomCategoriesProvider);
    const auto& costs = container->notifier(recurringCostsProvider);
    const auto& bankAccount = container->notifier(bankAccountConfigProvider);
    const auto& capital = container->notifier(capitalProvider);
    ASSERT_TRUE(processUntil([&] { return !rules.state().isEmpty() && categories.state().size() == 2; }));
    ASSERT_TRUE(processUntil([&] { return !costs.state().isEmpty(); }));
    // The two settings have no document, so there is no change to wait for; the extra time would
    // let a wrong value or a surplus row turn up.
    processFor(200);
    ASSERT_EQ(rules.state().size(), 1);
    EXPECT_EQ(rules.state().first().id, "r1");
    EXPECT_EQ(categories.state().first().name, "A");
    ASSERT_EQ(costs.state().size(), 1);
    // Stored as the integer 900 and read as a floating-point amount.
    EXPECT_EQ(costs.state().first().amount, 900.0);
    EXPECT_EQ(bankAccount.state(), BankAccountConfig());
    EXPECT_EQ(capital.state(), std::nullopt);
}

// The document differs in kind from the seeded threshold in one field: 2.5 stands where a whole
// number is stored there. The load fails on it, and the list keeps its empty state instead of a
// partial row.
TEST_F(StoreListsTest, AFailedLoadLeavesTheListAsItIs)
{
    configure();
    start();
    await(store->set(path("reorder_thresholds/1"),
        {{"variantId", "v1"}, {"productTitle", "Gin"}, {"variantTitle", "70cl"}, {"threshold", 2.5},
            {"reorderQty", qint64(6)}}));
    signIn();
    const auto& thresholds = container->notifier(reorderThresholdsProvider);
    processFor(400);
    EXPECT_TRUE(thresholds.state().isEmpty());
}

TEST_F(StoreListsTest, SavingTheTaxSettingsHoldsThemAtOnceAndWritesTheDocument)
{
    configure();
    start();
    await(store->set(path("config/hmrc"), {{"vrn", "111111111"}}));
    // Taking the notifier starts the load of the stored "111111111", which the save then
    // overtakes.
    HmrcConfigNotifier& hmrc = container->notifier(hmrcConfigProvider);
    // Saved before the first load has finished: the load must not bring the old back.
    await(hmrc.save(HmrcConfig{"222222222", false}.copyWith(true)));
    EXPECT_EQ(hmrc.state(), (HmrcConfig{"222222222", true}));
    // Time for that first load to finish, so the check after it shows that its result was dropped.
    processFor(300);
    EXPECT_EQ(hmrc.state(), (HmrcConfig{"222222222", true}));
    const auto stored = await(store->get(path("config/hmrc")));
    // The whole map is compared, so a save writes these two fields and no others.
    EXPECT_EQ(stored.data, (QVariantMap{{"vrn", "222222222"}, {"useSandbox", true}}));
}

} // namespace
