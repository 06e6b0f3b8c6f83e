/*
 * Reads every repository in a table through its provider and checks how it follows the connection
 * settings. One container runs through three stages: a configured store, a second store address,
 * and an incomplete connection. After the first change each provider must hand out another
 * instance bound to the new store, while the instance handed out earlier keeps its old store id.
 * The table hides the concrete types behind their common base, so a single loop can treat them
 * alike.
 */
#include "providers/accounting/accounting_repositories.h"
#include "providers/accounting_config_provider.h"
#include "providers/accounts/accounts_repositories.h"
#include "providers/bar/bar_repositories.h"
#include "providers/documents/documents_repositories.h"
#include "providers/payables/payables_repositories.h"
#include "providers/people/people_repositories.h"
#include "providers/pos/pos_repositories.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/sales/sales_repositories.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/accounting/firestore_hmrc_config_repository.h"
#include "repositories/accounting/firestore_vat_returns_repository.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "repositories/bar/firestore_bar_menu_config_repository.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "repositories/documents/firestore_email_outbox_repository.h"
#include "repositories/firestore_accounting_config_repository.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_capital_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/payables/firestore_director_loan_repository.h"
#include "repositories/payables/firestore_expense_payee_repository.h"
#include "repositories/payables/firestore_fixed_asset_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_loan_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/payables/firestore_recurring_costs_repository.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;

namespace {

// One provider under test: its name for failure messages, and a function that reads it as the base
// type.
struct TableRow {
    QString name;
    std::function<std::shared_ptr<FirestoreRepository>(state::ProviderContainer&)> read;
};

// Wraps a provider of any repository type. The lambda returns the base pointer, so R has to derive
// from FirestoreRepository. It holds the provider by reference and not by copy, so the provider
// must live as long as the table; a temporary would leave it dangling.
template <typename R>
TableRow row(const state::Provider<std::shared_ptr<R>>& provider)
{
    return {provider.name(),
        [&provider](state::ProviderContainer& c) -> std::shared_ptr<FirestoreRepository> { return c.read(provider); }};
}

// A repository provider is checked only if it has a row here, so a new one needs to be added by
// hand.
const std::vector<TableRow>& providerTable()
{
    // Built on the first call, which keeps the provider names from being read while globals of
    // other source files may still be under construction. Later calls return the same vector, so
    // an index always means the same provider.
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
        row(emailOutboxRepositoryProvider),
        row(hmrcConfigRepositoryProvider),
        row(accountingConfigRepositoryProvider),
    };
    return table;
}

using RepositoryProvidersTest = test::StoreFixture;

// Follows each provider through the change of store by comparing pointers: equal while the
// settings stay the same, different once the address has changed.
TEST_F(RepositoryProvidersTest, ANewStoreUrlGivesEveryRepositoryANewInstanceForTheNewStore)
{
    configure();
    start();
    // Filled in table order, so first[i] belongs to row i. Holding the pointers also keeps the old
    // instances alive, so a new repository cannot land at a freed address and pass for the old
    // one.
    std::vector<std::shared_ptr<FirestoreRepository>> first;
    for (const TableRow& entry : providerTable()) {
        // Several checks share the loop, and the trace tells which repository failed.
        SCOPED_TRACE(entry.name.toStdString());
        first.push_back(entry.read(*container));
        EXPECT_EQ(first.back()->storeId(), kStoreId);
    }
    // Kept alive: nobody watches them, yet reading again hands out the same instance.
    processFor(50);
    // Equal pointers mean the same object, not just one for the same store; a provider that had
    // been disposed of during the wait would give another.
    for (std::size_t i = 0; i < providerTable().size(); ++i)
        EXPECT_EQ(providerTable()[i].read(*container), first[i]) << providerTable()[i].name.toStdString();

    // The store id is the address with its dots turned into underscores: second.myshopify.com
    // becomes second_myshopify_com.
    await(container->notifier(configProvider).save("tok", "second.myshopify.com"));
    for (std::size_t i = 0; i < providerTable().size(); ++i) {
        SCOPED_TRACE(providerTable()[i].name.toStdString());
        const auto next = providerTable()[i].read(*container);
        EXPECT_NE(next, first[i]);
        EXPECT_EQ(next->storeId(), "second_myshopify_com");
        // A repository is bound to one store for life. Code that still holds the old one goes on
        // addressing the old store and is not switched over midway.
        EXPECT_EQ(first[i]->storeId(), kStoreId);
    }

    // Without a complete connection the repositories address the placeholder store.
    await(container->notifier(configProvider).save("", "second.myshopify.com"));
    // Only the store id is checked at this stage; whether the instance changed again is not.
    for (const TableRow& entry : providerTable())
        EXPECT_EQ(entry.read(*container)->storeId(), "") << entry.name.toStdString();
}

} // namespace
