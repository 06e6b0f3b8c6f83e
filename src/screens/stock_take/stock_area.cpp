/*
 * Registers the logic and the pages of the stock area with the application's registry. Each route
 * pairs a path with a title, an icon and a builder that makes the screen when the page is opened;
 * routes with a sidebar entry also name the permission they go under. The builders capture nothing
 * and take what a screen needs from the PageContext they are given, so registering creates no
 * screen and one route can build several pages. Restock, stock take and finance stock screens are
 * all entered here.
 */
#include "screens/stock_take/stock_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/stock/stock_logic.h"
#include "screens/finance/stock/finance_inventory_analytics_screen.h"
#include "screens/finance/stock/finance_missing_cost_screen.h"
#include "screens/finance/stock/finance_overstock_screen.h"
#include "screens/restock/restock_list_screen.h"
#include "screens/restock/restock_screen.h"
#include "screens/restock/set_max_restock_screen.h"
#include "screens/stock_take/spot_check_screen.h"
#include "screens/stock_take/stock_take_count_screen.h"
#include "screens/stock_take/stock_take_list_screen.h"
#include "screens/stock_take/stock_take_report_screen.h"
#include "screens/stock_take/stock_take_setup_screen.h"

namespace ravelin {

using namespace navigation;

void registerStockArea(AreaRegistry& registry)
{
    registerStockLogic(registry);
    RouteTable& routes = registry.routes();
    // The fields are designated initialisers, which C++ requires in the order of their
    // declaration: sidebar and permission may be left out, but not moved after builder.
    routes.add({.pattern = "/restock",
        .title = "Restock",
        .icon = "swap_horiz_outlined",
        .sidebar = SidebarEntry{"Stock", "Restock", "swap_horiz_outlined", "swap_horiz", 2},
        .permission = "restock",
        .builder = [](const PageContext& c) { return new restock::RestockScreen(c.container); }});
    // The tab id goes to the screen as well as the container; of the other pages here only setup
    // and count are given it.
    routes.add({.pattern = "/set-max-restock",
        .title = "Max Restock",
        .icon = "tune_outlined",
        .sidebar = SidebarEntry{"Stock", "Max Restock", "tune_outlined", "tune", 5},
        .permission = "maxRestock",
        .builder = [](const PageContext& c) { return new restock::SetMaxRestockScreen(c.container, c.tabId); }});
    routes.add({.pattern = "/suppliers/restock",
        .title = "Restock List",
        .icon = "playlist_add_check",
        .sidebar = SidebarEntry{"Suppliers", "Restock List", "playlist_add_check_outlined", "playlist_add_check", 3},
        .permission = "suppliers",
        .builder = [](const PageContext& c) { return new restock::RestockListScreen(c.container); }});
    routes.add({.pattern = "/stock-take",
        .title = "Stock Take",
        .icon = "fact_check_outlined",
        .sidebar = SidebarEntry{"Stock", "Stocktake", "fact_check_outlined", "fact_check", 3},
        .permission = "stockTake",
        .builder = [](const PageContext& c) { return new stock_take::StockTakeScreen(c.container); }});
    // This page and the next two have no sidebar entry, so they are reached by opening their path.
    routes.add({.pattern = "/stock-take/setup",
        .title = "Stock Take Setup",
        .icon = "fact_check_outlined",
        .builder = [](const PageContext& c) { return new stock_take::StockTakeSetupScreen(c.container, c.router, c.tabId); }});
    // The name after the colon is the key the builder looks up in c.match.params, so the two must
    // be changed together. For the path "/stock-take/count/42" the screen gets the session id
    // "42". The title serves until the screen renames its tab after the location, once the session
    // is held.
    routes.add({.pattern = "/stock-take/count/:sessionId",
        .title = "Stock Count",
        .icon = "fact_check_outlined",
        .builder = [](const PageContext& c) {
            return new stock_take::StockTakeCountScreen(c.container, c.match.params.value("sessionId"), c.tabId);
        }});
    // The same key rule holds here. Spot check cards and the count screen's "View Report" open
    // this page through reportRoute(), so a change of the path must be matched there.
    routes.add({.pattern = "/stock-take/report/:sessionId",
        .title = "Stock Take Report",
        .icon = "fact_check_outlined",
        .builder = [](const PageContext& c) {
            return new stock_take::StockTakeReportScreen(c.container, c.match.params.value("sessionId"));
        }});
    // The path lies under "/stock-take", but the sidebar group is "Operations" and the permission
    // is its own, apart from "stockTake".
    routes.add({.pattern = "/stock-take/spot-check",
        .title = "Spot Check",
        .icon = "manage_search_outlined",
        .sidebar = SidebarEntry{"Operations", "Spot Check", "manage_search_outlined", "manage_search", 8},
        .permission = "spotCheck",
        .builder = [](const PageContext& c) { return new stock_take::SpotCheckScreen(c.container); }});
    // The three finance pages are built from the container alone, and each has its own permission,
    // so one can be granted without the others.
    routes.add({.pattern = "/finance/inventory",
        .title = "Finance Inventory",
        .icon = "inventory_2_outlined",
        .sidebar = SidebarEntry{"Finance", "Inventory", "inventory_2_outlined", "inventory_2", 10},
        .permission = "financeInventory",
        .builder = [](const PageContext& c) { return new finance_stock::FinanceInventoryAnalyticsScreen(c.container); }});
    routes.add({.pattern = "/finance/overstock",
        .title = "Overstock",
        .icon = "trending_down_outlined",
        .sidebar = SidebarEntry{"Finance", "Overstock", "trending_down_outlined", "trending_down", 11},
        .permission = "financeOverstock",
        .builder = [](const PageContext& c) { return new finance_stock::FinanceOverstockScreen(c.container); }});
    routes.add({.pattern = "/finance/missing-cost",
        .title = "Missing Cost Prices",
        .icon = "money_off_outlined",
        .sidebar = SidebarEntry{"Finance", "Missing Costs", "money_off_outlined", "money_off", 12},
        .permission = "financeMissingCost",
        .builder = [](const PageContext& c) { return new finance_stock::FinanceMissingCostScreen(c.container); }});
}

} // namespace ravelin
