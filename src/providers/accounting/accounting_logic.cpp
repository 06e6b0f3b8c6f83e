/*
 * Registers the accounting repositories and three full-sync lists but no routes, for use without
 * the screens; accountingConfigProvider is on this list and not on registerAccountingArea's.
 */
#include "providers/accounting/accounting_logic.h"

#include "providers/accounting/accounting_repositories.h"
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/accounting/vat_returns_provider.h"
#include "providers/accounting_config_provider.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"

namespace ravelin {

void registerAccountingLogic(AreaRegistry& registry)
{
    addAccountingRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(accountingConfigProvider);
    fullSync.add(vatReturnsProvider);
    fullSync.add(hmrcConfigProvider);
}

} // namespace ravelin
