/*
 * Adds the suppliers area's pages to the registry's route table, and its offers service to the
 * registry's services. A route pairs a path with a builder that makes a fresh widget from the page
 * context; the list, due diligence and find stock routes also carry a sidebar entry and a
 * permission. The two ":id" routes share one builder factory and differ only in the tab they open
 * on.
 */
#include "screens/suppliers/suppliers_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/suppliers_logic.h"
#include "screens/suppliers/due_diligence_screen.h"
#include "screens/suppliers/find_stock_screen.h"
#include "screens/suppliers/mapping_config_screen.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/supplier_offers_service.h"
#include "screens/suppliers/suppliers_screen.h"

namespace ravelin {

using namespace navigation;
using suppliers::SupplierDetailScreen;
using suppliers::SupplierTab;

void registerSuppliersArea(AreaRegistry& registry)
{
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/suppliers",
        .title = "Suppliers",
        .icon = "store_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Suppliers", "store_outlined", "store", 1},
        .permission = "suppliers",
        .builder = [](const PageContext& c) { return new suppliers::SuppliersScreen(c.container); }});
    registerSuppliersLogic(registry);
    routes.add({.pattern = "/suppliers/mapping-config",
        .title = "Mapping Config",
        .icon = "link_outlined",
        .builder = [](const PageContext& c) { return new suppliers::MappingConfigScreen(c.container); }});
    // "/suppliers/new" is the ":id" route with the id "new": a supplier not yet saved.
    const auto detail = [](SupplierTab opening) {
        // `opening` is captured by value, as the builder is called after this function has
        // returned.
        return [opening](const PageContext& c) -> QWidget* {
            const QString id = c.match.params.value(QStringLiteral("id"));
            // Both arms are spelled as optionals to give the conditional one type.
            // "/suppliers/new" passes none, "/suppliers/abc" passes "abc".
            return new SupplierDetailScreen(c.container, c.router,
                id == QLatin1String("new") ? std::nullopt : std::optional<QString>(id), c.tabId, opening);
        };
    };
    routes.add({.pattern = "/suppliers/:id", .title = "Supplier", .icon = "store_outlined",
        .builder = detail(SupplierTab::contacts)});
    routes.add({.pattern = "/suppliers/:id/compliance", .title = "Supplier", .icon = "verified_user_outlined",
        .builder = detail(SupplierTab::compliance)});
    // This path also has the shape of "/suppliers/:id", as do mapping-config and find-stock, so
    // opening the right screen rests on the route table telling fixed segments from parameters.
    routes.add({.pattern = "/suppliers/due-diligence",
        .title = "Due Diligence",
        .icon = "verified_user_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Due Diligence", "verified_user_outlined", "verified_user", 6},
        .permission = "supplierDueDiligence",
        .builder = [](const PageContext& c) { return new suppliers::DueDiligenceScreen(c.container); },
        .badge = CountBadge{&complianceActionCountProvider, BadgePlace::Navigation, true}});
    // Provided under the `SupplierOffers` type, so users of the service need not know the class
    // behind it.
    registry.services().provide<SupplierOffers>(std::make_shared<const suppliers::CatalogueSupplierOffers>());
    registry.routes().add({.pattern = "/suppliers/find-stock",
        .title = "Find Stock",
        .icon = "travel_explore_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Find Stock", "travel_explore_outlined", "travel_explore", 2},
        .permission = "findStock",
        .builder = [](const PageContext& c) { return new suppliers::FindStockScreen(c.container); }});
}

} // namespace ravelin
