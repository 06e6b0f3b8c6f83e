/*
 * Enters the accounting area in the registry: its repositories, the two lists a full sync reloads,
 * and its three screens, each behind a permission of its own. registerAccountingLogic adds the
 * same repositories and both of these lists, so a change to them usually concerns both functions.
 */
#include "providers/accounting/accounting_area.h"

#include "navigation/route_table.h"
#include "providers/accounting/accounting_repositories.h"
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/accounting/vat_returns_provider.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"

namespace ravelin {

using namespace navigation;

void registerAccountingArea(AreaRegistry& registry)
{
    addAccountingRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(vatReturnsProvider);
    fullSync.add(hmrcConfigProvider);
    RouteTable& routes = registry.routes();
    // Designated initialisers must follow the order in which the route type declares its members.
    routes.add({.pattern = "/finance/accounting",
        .title = "Accounting",
        .icon = "menu_book_outlined",
        .sidebar = SidebarEntry{"Finance", "Accounting", "menu_book_outlined", "menu_book", 8},
        .permission = "financeAccounting"});
    routes.add({.pattern = "/finance/vat",
        .title = "VAT",
        .icon = "calculate_outlined",
        .sidebar = SidebarEntry{"Finance", "VAT", "calculate_outlined", "calculate", 9},
        .permission = "financeVat"});
    // With no sidebar member given, this route keeps that member's default, unlike the two above.
    routes.add({.pattern = "/finance/settings",
        .title = "Accounting Settings",
        .icon = "tune_outlined",
        .permission = "financeSettings"});
}

} // namespace ravelin
