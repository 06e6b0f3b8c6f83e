/*
 * Registers what the payables area contributes apart from its screens, all through the one
 * AreaRegistry passed in. The repositories go in first, then the service that answers the supplier
 * screens, the fields through which payables records point at suppliers, the lists for a full
 * sync, and the finance routes. Nothing is loaded here: the code hands over provider objects,
 * names and route descriptions. The repositories and sync lists match those of
 * registerPayablesArea.
 */
#include "providers/payables/payables_logic.h"

#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"
#include "models/payables/planned_payment.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/capital_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/loans_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/payables/planned_payments_provider.h"
#include "providers/payables/recurring_costs_provider.h"
#include "providers/payables/supplier_payables_service.h"
#include "providers/area_services.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/record_references.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

namespace ravelin {

using namespace navigation;

void registerPayablesLogic(AreaRegistry& registry)
{
    addPayablesRepositories(registry.repositories());
    // Registered under the SupplierPayables type, so callers depend on that and not on this class.
    // One shared const instance is enough, because its methods take the container or ref they work
    // on as an argument.
    registry.services().provide<SupplierPayables>(std::make_shared<const PayablesForSuppliers>());
    RecordReferences& references = registry.references();
    // Each reference gives the collection pointed at, the collection that points, and the field
    // holding the id. For example, this one says that an invoice points at a supplier through
    // Invoice::kSupplierId. A new payables record with a supplier field needs its own entry here.
    references.add(FirestoreSupplierRepository::kCollection, FirestoreInvoiceRepository::kCollection, Invoice::kSupplierId);
    references.add(
        FirestoreSupplierRepository::kCollection, FirestorePlannedPaymentRepository::kCollection, PlannedPayment::kSupplierId);
    references.add(
        FirestoreSupplierRepository::kCollection, FirestoreBankRepository::kCategoryRules, BankCategoryRule::kSupplierId);
    // Ledger lines are registered by their suggested supplier field, while the three entries above
    // use a plain supplier id.
    references.add(
        FirestoreSupplierRepository::kCollection, FirestoreBankRepository::kLedger, BankLedgerEntry::kSuggestedSupplierId);
    FullSyncLists& fullSync = registry.fullSync();
    // The same eleven lists, in the same order, as in registerPayablesArea.
    fullSync.add(invoicesProvider);
    fullSync.add(bankStatementsProvider);
    fullSync.add(bankLedgerProvider);
    fullSync.add(bankCategoryRulesProvider);
    fullSync.add(bankCustomCategoriesProvider);
    fullSync.add(bankAccountConfigProvider);
    fullSync.add(loansProvider);
    fullSync.add(capitalProvider);
    fullSync.add(capitalTransactionsProvider);
    fullSync.add(recurringCostsProvider);
    fullSync.add(plannedPaymentsProvider);
    RouteTable& routes = registry.routes();
    // In each of the nine routes the sidebar label repeats the title, and the sidebar takes the
    // route's icon name plus the same name without "_outlined". The last sidebar numbers are all
    // different within Finance: 1, 3 to 7 and 13 to 15. The routes are not added in the order of
    // those numbers, as Invoices with 3 comes before Cash Flow with 1. Designated initialisers
    // must keep the order in which the fields are declared.
    routes.add({.pattern = "/finance/invoices",
        .title = "Invoices",
        .icon = "receipt_outlined",
        .sidebar = SidebarEntry{"Finance", "Invoices", "receipt_outlined", "receipt", 3},
        .permission = "financeInvoices"});
    routes.add({.pattern = "/finance/cashflow",
        .title = "Cash Flow",
        .icon = "show_chart_outlined",
        .sidebar = SidebarEntry{"Finance", "Cash Flow", "show_chart_outlined", "show_chart", 1},
        .permission = "financeCashflow"});
    routes.add({.pattern = "/finance/bank",
        .title = "Bank",
        .icon = "upload_file_outlined",
        .sidebar = SidebarEntry{"Finance", "Bank", "upload_file_outlined", "upload_file", 4},
        .permission = "financeBank"});
    routes.add({.pattern = "/finance/reconciliation",
        .title = "Reconciliation",
        .icon = "receipt_long_outlined",
        .sidebar = SidebarEntry{"Finance", "Reconciliation", "receipt_long_outlined", "receipt_long", 5},
        .permission = "financeReconciliation"});
    routes.add({.pattern = "/finance/credit-cards",
        .title = "Credit Cards",
        .icon = "credit_score_outlined",
        .sidebar = SidebarEntry{"Finance", "Credit Cards", "credit_score_outlined", "credit_score", 6},
        .permission = "financeCreditCards"});
    routes.add({.pattern = "/finance/recurring",
        .title = "Recurring Costs",
        .icon = "repeat_outlined",
        .sidebar = SidebarEntry{"Finance", "Recurring Costs", "repeat_outlined", "repeat", 7},
        .permission = "financeRecurring"});
    routes.add({.pattern = "/finance/capital",
        .title = "Capital",
        .icon = "account_balance_outlined",
        .sidebar = SidebarEntry{"Finance", "Capital", "account_balance_outlined", "account_balance", 13},
        .permission = "financeCapital"});
    // Loans use the credit_card icon, while the Credit Cards route uses credit_score, so the two
    // stay distinct in the sidebar.
    routes.add({.pattern = "/finance/loans",
        .title = "Loans",
        .icon = "credit_card_outlined",
        .sidebar = SidebarEntry{"Finance", "Loans", "credit_card_outlined", "credit_card", 14},
        .permission = "financeLoans"});
    routes.add({.pattern = "/finance/fixed-assets",
        .title = "Fixed Assets",
        .icon = "domain_outlined",
        .sidebar = SidebarEntry{"Finance", "Fixed Assets", "domain_outlined", "domain", 15},
        .permission = "financeFixedAssets"});
}

} // namespace ravelin
