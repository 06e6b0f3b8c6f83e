/*
 * Checks the repository providers against a changing connection, and two live streams against
 * documents written straight into the store. The table test swaps the store address and compares
 * instances. The stream tests write documents, listen through the container and poll until the
 * expected state appears; where nothing may arrive they wait a fixed time instead. Together they
 * cover the filtering of documents, the silence without a store id and the passing on of a store
 * error.
 */
#include "providers/store_fixture.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/bar/firestore_bar_menu_config_repository.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "repositories/payables/firestore_capital_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "repositories/payables/firestore_director_loan_repository.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/payables/firestore_expense_payee_repository.h"
#include "repositories/payables/firestore_fixed_asset_repository.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_loan_repository.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/payables/firestore_recurring_costs_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "repositories/accounting/firestore_vat_returns_repository.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// Pairs a provider's name with a reader that gives its repository as the base type, so differently
// typed providers fit in one list.
struct TableRow {
    QString name;
    std::function<std::shared_ptr<FirestoreRepository>(state::ProviderContainer&)> read;
};

// The provider is captured by reference, so only objects that outlive the static table may be
// passed. The conversion to the base pointer happens in the lambda's return.
template <typename R>
TableRow row(const state::Provider<std::shared_ptr<R>>& provider)
{
    return {provider.name(),
        [&provider](state::ProviderContainer& c) -> std::shared_ptr<FirestoreRepository> { return c.read(provider); }};
}

// The list is kept by hand: a provider without a row is simply not covered by the test below.
const std::vector<TableRow>& providerTable()
{
    // A function-local static is filled on first use, after the globals are set up, and stays the
    // same afterwards. The test relies on that when it matches rows by index.
    static const std::vector<TableRow> table = {
        row(appUserRepositoryProvider),
        row(appRoleRepositoryProvider),
        row(loyaltyRepositoryProvider),
        row(barTabSyncRepositoryProvider),
        row(barTabWriteOffRepositoryProvider),
        row(barMenuConfigRepositoryProvider),
        row(posSettlementRepositoryProvider),
        row(posLiveRepositoryProvider),
        row(stockTakeRepositoryProvider),
        row(restockRepositoryProvider),
        row(reorderThresholdRepositoryProvider),
        row(restockListRepositoryProvider),
        row(supplierRepositoryProvider),
        row(supplierCatalogueRepositoryProvider),
        row(dueDiligenceRepositoryProvider),
        row(priceLabelRepositoryProvider),
        row(priceAuditRepositoryProvider),
        row(mappingConfigRepositoryProvider),
        row(parsingTemplateRepositoryProvider),
        row(supplierOrderRepositoryProvider),
        row(customerRequestRepositoryProvider),
        row(dismissedAlertsRepositoryProvider),
        row(paymentRatesRepositoryProvider),
        row(inventoryValuationRepositoryProvider),
        row(invoiceRepositoryProvider),
        row(bankRepositoryProvider),
        row(expensePayeeRepositoryProvider),
        row(creditCardRepositoryProvider),
        row(loanRepositoryProvider),
        row(capitalRepositoryProvider),
        row(directorLoanRepositoryProvider),
        row(fixedAssetRepositoryProvider),
        row(recurringCostsRepositoryProvider),
        row(plannedPaymentRepositoryProvider),
        row(vatReturnsRepositoryProvider),
        row(staffRepositoryProvider),
        row(payrollRepositoryProvider),
        row(payrollConfigRepositoryProvider),
    };
    return table;
}

using RepositoryProvidersTest = test::StoreFixture;

// Runs through the settings in order: the first store, the same store read again, a second store,
// then an incomplete connection. Each stage builds on the one before.
TEST_F(RepositoryProvidersTest, ANewStoreUrlGivesEveryRepositoryANewInstanceForTheNewStore)
{
    configure();
    start();
    // These pointers keep the first instances alive, which makes the later comparison by address
    // sound and allows asking them for their store id after the change.
    std::vector<std::shared_ptr<FirestoreRepository>> first;
    for (const TableRow& entry : providerTable()) {
        SCOPED_TRACE(entry.name.toStdString());
        first.push_back(entry.read(*container));
        EXPECT_EQ(first.back()->storeId(), kStoreId);
    }
    // Kept alive: nobody watches them, yet reading again hands out the same instance.
    processFor(50);
    for (std::size_t i = 0; i < providerTable().size(); ++i)
        EXPECT_EQ(providerTable()[i].read(*container), first[i]) << providerTable()[i].name.toStdString();

    // Saving another address must replace every repository; the expected id is that address with
    // underscores for dots.
    await(container->notifier(configProvider).save("tok", "second.myshopify.com"));
    for (std::size_t i = 0; i < providerTable().size(); ++i) {
        SCOPED_TRACE(providerTable()[i].name.toStdString());
        const auto next = providerTable()[i].read(*container);
        EXPECT_NE(next, first[i]);
        EXPECT_EQ(next->storeId(), "second_myshopify_com");
        // The earlier instance must not follow the settings, or a write under way could end up in
        // another store.
        EXPECT_EQ(first[i]->storeId(), kStoreId);
    }

    // Without a complete connection the repositories address the placeholder store.
    await(container->notifier(configProvider).save("", "second.myshopify.com"));
    for (const TableRow& entry : providerTable())
        EXPECT_EQ(entry.read(*container)->storeId(), "") << entry.name.toStdString();
}

// Stores six documents of which only the first counts: its source is "user" and its order id is a
// non-empty string. The others each break one condition: another source, no source, no order id,
// an empty one, or a number.
TEST_F(RepositoryProvidersTest, DismissedAlertsAreTheOrderIdsThatUsersDismissed)
{
    configure();
    start();
    const QString alerts = path("dismissed_sales_alerts/");
    // The id in the result comes from the orderId field, slashes and colon included, not from the
    // document's key, where they are replaced.
    await(store->set(alerts + "gid___shopify_Order_1", {{"orderId", "gid://shopify/Order/1"}, {"source", "user"}}));
    await(store->set(alerts + "other_source", {{"orderId", "gid://shopify/Order/2"}, {"source", "auto"}}));
    await(store->set(alerts + "no_source", {{"orderId", "gid://shopify/Order/3"}}));
    await(store->set(alerts + "no_order", {{"source", "user"}}));
    await(store->set(alerts + "empty_order", {{"orderId", ""}, {"source", "user"}}));
    await(store->set(alerts + "number_order", {{"orderId", qint64(4)}, {"source", "user"}}));

    // The callback does nothing; the subscription is held so that the stream stays in use while
    // its state is read.
    auto sub = container->listen(dismissedAlertsStreamProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(dismissedAlertsStreamProvider).isData(); }));
    // An exact set, so a document that slipped through the filter would fail the test, as would a
    // missing one.
    EXPECT_EQ(*container->read(dismissedAlertsStreamProvider).value(), QSet<QString>{"gid://shopify/Order/1"});

    await(store->set(alerts + "gid___shopify_Order_5", {{"orderId", "gid://shopify/Order/5"}, {"source", "user"}}));
    // The new dismissal must arrive through the running subscription, without listening again: one
    // id becomes two.
    ASSERT_TRUE(processUntil([&] { return container->read(dismissedAlertsStreamProvider).value()->size() == 2; }));
    EXPECT_TRUE(container->read(dismissedAlertsStreamProvider).value()->contains("gid://shopify/Order/5"));
}

// Follows one signal document through its changes and records what the stream delivers. Missing
// and empty ids must be passed over without ending the stream.
TEST_F(RepositoryProvidersTest, TheBarTabSignalDeliversOnlyNonEmptySignalIds)
{
    configure();
    start();
    const QString signal = path("bar_tab_sync/signal");
    await(store->set(signal, {{"updatedAt", "2026-03-05T10:00:00.000"}}));
    std::vector<QString> seen;
    // Only data states are recorded, so loading and error states do not disturb the count.
    auto sub = container->listen(barTabSyncSignalProvider, [&](const auto&, const state::AsyncValue<QString>& next) {
        if (next.isData())
            seen.push_back(*next.value());
    });
    // Nothing is expected here, so there is no state to poll for; a fixed wait gives a wrong
    // delivery time to show up.
    processFor(300);
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading()); // a document without a signal id

    await(store->set(signal, {{"signalId", "s1"}}));
    ASSERT_TRUE(processUntil([&] { return seen.size() == 1; }));
    // If the empty id were delivered, it would be the second entry and the comparison with s1 and
    // s2 below would fail.
    await(store->set(signal, {{"signalId", ""}}));
    await(store->set(signal, {{"signalId", "s2"}}));
    ASSERT_TRUE(processUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<QString>{"s1", "s2"}));

    // The connection settings lose their token: the store id is empty and nothing more
    // is delivered.
    await(container->notifier(configProvider).save("", "kestrel.myshopify.com"));
    // The path was built before the settings changed, so this writes to the very document that was
    // being watched. A subscription left running would deliver s3.
    await(store->set(signal, {{"signalId", "s3"}}));
    processFor(400);
    EXPECT_EQ(seen.size(), 2u);
    // The recorder ignores states without data, so the return to loading has to be read from the
    // provider itself.
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading());
}

// Neither stream may fall back on the placeholder store. The documents are put exactly there, and
// both would pass the streams' filters, so silence cannot be explained by a lack of matching data.
TEST_F(RepositoryProvidersTest, WithoutAStoreIdTheStreamsNeverDeliver)
{
    start(); // no connection settings
    await(store->set("stores/unconfigured-store/bar_tab_sync/signal", {{"signalId", "s1"}}));
    await(store->set("stores/unconfigured-store/dismissed_sales_alerts/a",
        {{"orderId", "gid://shopify/Order/1"}, {"source", "user"}}));
    auto alerts = container->listen(dismissedAlertsStreamProvider, [](const auto&, const auto&) {});
    auto signal = container->listen(barTabSyncSignalProvider, [](const auto&, const auto&) {});
    // Both subscriptions are already open, so one wait serves for the two.
    processFor(400);
    EXPECT_TRUE(container->read(dismissedAlertsStreamProvider).isLoading());
    // Checked besides isLoading to rule out a value held while the state is loading.
    EXPECT_FALSE(container->read(dismissedAlertsStreamProvider).hasValue());
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading());
    EXPECT_FALSE(container->read(barTabSyncSignalProvider).hasValue());
}

// Compares the provider's error with the one the store reports directly, so the test does not
// depend on the wording.
TEST_F(RepositoryProvidersTest, AnErrorOfTheLiveQueryReachesTheStreamUnchanged)
{
    // A directory at the path of the database file keeps SQLite from opening it, which makes the
    // live query fail.
    QDir().mkpath(dir.filePath("unreadable.sqlite"));
    // Replaced before start(), so that the container is started with the failing store in place.
    store = std::make_shared<platform::LocalDocumentStore>(dir.filePath("unreadable.sqlite"));
    QString expected;
    // Listens to the store without any provider in between and keeps its message as the expected
    // text.
    auto probe = store->listen(
        path("bar_tab_sync/signal"), [](const auto&) {}, [&](const QString& message) { expected = message; });
    // Waits for the direct message first; otherwise the final comparison could be made against an
    // empty text.
    ASSERT_TRUE(processUntil([&] { return !expected.isEmpty(); }));

    configure();
    start();
    auto sub = container->listen(barTabSyncSignalProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(barTabSyncSignalProvider).hasError(); }));
    EXPECT_EQ(container->read(barTabSyncSignalProvider).error(), expected);
}

} // namespace
