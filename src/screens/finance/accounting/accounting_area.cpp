/*
 * Enters the accounting area in the registry: first its logic, then the routes with their titles,
 * icons and permission names. A builder runs when called with a page context and takes the
 * container from there, so registering creates no screen.
 */
#include "screens/finance/accounting/accounting_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/accounting/accounting_logic.h"
#include "providers/area_registry.h"
#include "screens/finance/accounting/accounting_settings_screen.h"
#include "screens/finance/accounting/finance_accounting_screen.h"

namespace ravelin {

using namespace navigation;

// Call it once per registry, since each call adds the same routes again.
void registerAccountingArea(AreaRegistry& registry)
{
    registerAccountingLogic(registry);
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/finance/accounting",
        .title = "Accounting",
        .icon = "menu_book_outlined",
        .sidebar = SidebarEntry{"Finance", "Accounting", "menu_book_outlined", "menu_book", 8},
        .permission = "financeAccounting",
        .builder = [](const PageContext& c) { return new finance::FinanceAccountingScreen(c.container); }});
    routes.add({.pattern = "/finance/vat",
        .title = "VAT",
        .icon = "calculate_outlined",
        .sidebar = SidebarEntry{"Finance", "VAT", "calculate_outlined", "calculate", 9},
        .permission = "financeVat"});
    // Has no sidebar entry, unlike the two routes above, so it is reached by its path.
    routes.add({.pattern = "/finance/settings",
        .title = "Accounting Settings",
        .icon = "tune_outlined",
        .permission = "financeSettings",
        .builder = [](const PageContext& c) { return new finance::AccountingSettingsScreen(c.container); }});
}

} // namespace ravelin
