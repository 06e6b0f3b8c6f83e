/*
 * Registers the payables repositories, then names the eleven payables lists that a full sync
 * reloads. registerPayablesLogic adds the same repositories and the same eleven lists, along with
 * routes, references and a service. A list added to or dropped from one of the two functions needs
 * the same change in the other if they are to stay alike.
 */
#include "providers/payables/payables_area.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/capital_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/loans_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/payables/planned_payments_provider.h"
#include "providers/payables/recurring_costs_provider.h"

namespace ravelin {

void registerPayablesArea(AreaRegistry& registry)
{
    addPayablesRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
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
}

} // namespace ravelin
