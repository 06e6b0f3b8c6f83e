#include "providers/full_data_sync.h"

#include "providers/bank_providers.h"
#include "providers/capital_providers.h"
#include "providers/hmrc_config_provider.h"
#include "providers/invoices_provider.h"
#include "providers/loans_provider.h"
#include "providers/planned_payments_provider.h"
#include "providers/recurring_costs_provider.h"
#include "providers/supplier_catalogue_provider.h"
#include "providers/supplier_orders_provider.h"
#include "providers/suppliers_provider.h"
#include "providers/vat_returns_provider.h"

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
