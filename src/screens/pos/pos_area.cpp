/*
 * Registers the till's pages, from the sale itself to bar tabs and the customer display, so that
 * each path leads to the function that builds its page. The area's logic is registered first, then
 * the routes are added one by one to the shared table. When a route opens, its builder receives a
 * page context and passes on just the parts its screen takes: the provider container, the router,
 * an id from the path or the sale's arguments. Builders return widgets without a parent, so the
 * caller has to take ownership.
 */
#include "screens/pos/pos_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/pos/pos_logic.h"
#include "providers/bar/bar_tab_providers.h"
#include "screens/customer_display/customer_display_screen.h"
#include "screens/pos/bar_tab_detail_screen.h"
#include "screens/pos/bar_tab_product_picker.h"
#include "screens/pos/bar_tabs_screen.h"
#include "screens/pos/missing_sale_page.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/pos_payment_screen.h"
#include "screens/pos/pos_routes.h"
#include "screens/pos/pos_settlement_screen.h"
#include "screens/pos/receipt_screen.h"
#include "screens/pos/tip_selection_screen.h"
#include "screens/pos/voucher_screen.h"

namespace ravelin {

using namespace navigation;

namespace {

// Shared by the till's path and its earlier one, so both open the same screen.
QWidget* buildTill(const PageContext& c) { return new pos::PosNewScreen(c.container, c.router); }

QWidget* buildTipPage(const PageContext& c)
{
    // The type must match exactly. Without this test, value() would turn missing arguments into a
    // default-constructed PosPaymentArgs, and the tip page would open on a sale that does not
    // exist.
    if (c.arguments.metaType() != QMetaType::fromType<PosPaymentArgs>())
        return pos::missingSalePage(QStringLiteral("Add a tip"), QStringLiteral("There is no sale to pay for."), c.router);
    return new pos::TipSelectionScreen(c.container, c.router, c.arguments.value<PosPaymentArgs>());
}

} // namespace

void registerPosArea(AreaRegistry& registry)
{
    registerPosLogic(registry);
    RouteTable& routes = registry.routes();
    routes.add({.pattern = pos::kTillPath,
        .name = "pos",
        .title = "POS",
        .icon = "point_of_sale_outlined",
        .sidebar = SidebarEntry{"Operations", "POS", "point_of_sale_outlined", "point_of_sale", 3},
        .permission = "pos",
        .builder = buildTill});
    // The till's earlier route: a saved tab of it reopens as the till's.
    routes.add({.pattern = "/pos-new",
        .name = "pos-new",
        .title = "POS",
        .icon = "point_of_sale_outlined",
        .builder = buildTill,
        .reopensAs = pos::kTillPath});
    // There is no sidebar entry here, so the page has to be opened by its route. The screen gets
    // the container but no router.
    routes.add({.pattern = pos::kSettlementPath,
        .name = "pos-settlement",
        .title = "POS Settlement",
        .icon = "point_of_sale_outlined",
        .builder = [](const PageContext& c) { return new pos::PosSettlementScreen(c.container); }});
    // The context parameter is unnamed because this screen takes nothing from it.
    routes.add({.pattern = "/voucher",
        .title = "Voucher",
        .icon = "confirmation_num_outlined",
        .sidebar = SidebarEntry{"Operations", "Voucher", "confirmation_num_outlined", "confirmation_num", 9},
        .permission = "voucher",
        .builder = [](const PageContext&) { return new pos::VoucherScreen; }});
    // The sale pages take the full window and carry no title, icon or sidebar entry. The tip
    // page's arguments are checked in buildTipPage() above; the payment and receipt pages bring
    // builders of their own.
    routes.add({.pattern = pos::kTipPath, .name = "pos-tip", .kind = RouteKind::FullWindow, .builder = buildTipPage});
    routes.add({.pattern = pos::kPaymentPath,
        .name = "pos-payment",
        .kind = RouteKind::FullWindow,
        .builder = pos::buildPaymentPage});
    routes.add({.pattern = pos::kReceiptPath,
        .name = "pos-receipt",
        .kind = RouteKind::FullWindow,
        .builder = pos::buildReceiptPage});
    // The bar tab screens end tabs through the till's cart and payment pages, so they
    // stand here rather than in the bar area.
    routes.add({.pattern = "/bar-tabs",
        .name = "bar-tabs",
        .title = "Bar Tabs",
        .icon = "local_bar_outlined",
        .sidebar = SidebarEntry{"Operations", "Bar Tab", "local_bar_outlined", "local_bar", 5, 1},
        .permission = "barTabs",
        .builder = [](const PageContext& c) { return new pos::BarTabsScreen(c.container, c.router); },
        .badge = CountBadge{&openBarTabsCountProvider, BadgePlace::Navigation | BadgePlace::TabStrip}});
    // For "/bar-tabs/42" the parameter "id" is "42", the bar tab to show. c.tabId is a separate
    // value from the page context; take care not to swap the two when changing the constructor
    // call.
    routes.add({.pattern = "/bar-tabs/:id",
        .title = "Bar Tab",
        .icon = "local_bar_outlined",
        .builder =
            [](const PageContext& c) {
                return new pos::BarTabDetailScreen(c.container, c.router, c.match.params.value("id"), c.tabId);
            },
        .decodeParamsTwice = true});
    // Uses the same ":id" name and the same decoding setting as the detail route, so one id is
    // read alike in both paths. Change the two together.
    routes.add({.pattern = "/bar-tabs/:id/add-items",
        .title = "Add Items",
        .icon = "add_shopping_cart_outlined",
        .builder =
            [](const PageContext& c) {
                return new pos::BarTabProductPicker(c.container, c.router, c.match.params.value("id"), c.tabId);
            },
        .decodeParamsTwice = true});
    // The display page runs in the full window and is handed only the container, so what it shows
    // has to come from providers, not from route arguments.
    routes.add({.pattern = kCustomerDisplayPath,
        .name = "customer-display",
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext& c) { return new pos::CustomerDisplayScreen(c.container); }});
}

} // namespace ravelin
