#include "providers/full_data_sync.h"

#include "providers/payables/bank_providers.h"
#include "providers/payables/capital_providers.h"
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/loans_provider.h"
#include "providers/payables/planned_payments_provider.h"
#include "providers/payables/recurring_costs_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/accounting/vat_returns_provider.h"

namespace ravelin {

void syncAllFirestoreData(state::ProviderContainer& container)
{
    container.invalidate(invoicesProvider);
    container.invalidate(bankStatementsProvider);
    container.invalidate(bankLedgerProvider);
    container.invalidate(bankCategoryRulesProvider);
    container.invalidate(bankCustomCategoriesProvider);
    container.invalidate(bankAccountConfigProvider);
    container.invalidate(loansProvider);
    container.invalidate(capitalProvider);
    container.invalidate(capitalTransactionsProvider);
    container.invalidate(recurringCostsProvider);
    container.invalidate(plannedPaymentsProvider);
    container.invalidate(vatReturnsProvider);
    container.invalidate(hmrcConfigProvider);
    container.invalidate(suppliersProvider);
    container.invalidate(supplierOrdersProvider);
    container.invalidate(supplierCatalogueProvider);
    container.invalidate(parsingTemplatesProvider);
    container.invalidate(reorderThresholdsProvider);
}

} // namespace ravelin
