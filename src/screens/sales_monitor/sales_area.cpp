/*
 * Fills the area registry with what the sales pages need: their logic, a service for accounting,
 * and four routes. Each route carries its path, title, icons, sidebar place, permission and a
 * builder. A screen is created only when its builder runs, and works on the container of the page
 * context it is given.
 */
#include "screens/sales_monitor/sales_area.h"

#include "models/accounts/app_permission.h"
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/sales/sales_logic.h"
#include "providers/sales/sales_monitor_providers.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/finance/sales/finance_payment_analytics_screen.h"
#include "screens/finance/sales/finance_sales_history_screen.h"
#include "screens/finance/sales/sales_report_tab_service.h"
#include "screens/sales_monitor/sales_monitor_screen.h"

namespace ravelin {

using namespace navigation;

void registerSalesArea(AreaRegistry& registry)
{
    registerSalesLogic(registry);
    // Registered under the AccountingSalesTab type, so the service is asked for by that type and
    // not by the sales class behind it; the one instance is const and shared.
    registry.services().provide<AccountingSalesTab>(std::make_shared<const sales::SalesReportForAccounting>());
    RouteTable& routes = registry.routes();
    routes.add({.pattern = kHomePath,
        .title = "Dashboard",
        .icon = "dashboard_outlined",
        .sidebar = SidebarEntry{"", "Dashboard", "dashboard_outlined", "dashboard", 0},
        .permission = AppPermission::kDashboard,
        .builder = [](const PageContext& c) { return new sales::DashboardScreen(c.container); }});
    // The only route here with a badge. It holds the address of the unread-count provider, not a
    // number, so the count can be read after registration; the two badge places are joined with |.
    routes.add({.pattern = kSalesMonitorPath,
        .title = "Sales Monitor",
        .icon = "notifications_outlined",
        .sidebar = SidebarEntry{"Operations", "Sales", "notifications_outlined", "notifications", 2},
        .permission = "salesMonitor",
        .builder = [](const PageContext& c) { return new sales::SalesMonitorScreen(c.container); },
        .badge = CountBadge{&unreadAlertCountProvider, BadgePlace::Navigation | BadgePlace::TabStrip}});
    routes.add({.pattern = "/finance/sales-history",
        .title = "Sales History",
        .icon = "history",
        .sidebar = SidebarEntry{"Finance", "Sales History", "history_outlined", "history", 2},
        .permission = "financeSalesHistory",
        .builder = [](const PageContext& c) { return new sales::FinanceSalesHistoryScreen(c.container); }});
    // Stands under Admin in the sidebar, although its path begins with /finance.
    routes.add({.pattern = "/finance/payment-analytics",
        .title = "Transaction Fees",
        .icon = "percent_outlined",
        .sidebar = SidebarEntry{"Admin", "Transaction Fees", "percent_outlined", "percent", 2},
        .permission = "transactionFees",
        .builder = [](const PageContext& c) { return new sales::FinancePaymentAnalyticsScreen(c.container); }});
}

} // namespace ravelin
