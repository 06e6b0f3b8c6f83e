/*
 * Wires purchasing into the program by filling the tables that the registry hands out. The
 * repositories go in first, then the link from orders to suppliers, two lists for full sync, the
 * settings and the open work, and last the routes. Only the customer requests, purchase orders and
 * invoice import routes carry a sidebar entry and a permission.
 */
#include "providers/purchasing/purchasing_logic.h"

#include "models/purchasing/supplier_order.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "providers/purchasing/purchasing_open_work.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/record_references.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

namespace ravelin {

using namespace navigation;

void registerPurchasingLogic(AreaRegistry& registry)
{
    addPurchasingRepositories(registry.repositories());
    // The collection pointed at comes first, then the collection that points at it and the field
    // in which an order holds its supplier's id.
    registry.references().add(
        FirestoreSupplierRepository::kCollection, FirestoreSupplierOrderRepository::kCollection, SupplierOrder::kSupplierId);
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(supplierOrdersProvider);
    fullSync.add(customerRequestsProvider);
    addPurchasingSettings(registry.settings());
    addPurchasingOpenWork(registry.openWork());
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/suppliers/reorder", .title = "Reorder", .icon = "shopping_cart_outlined"});
    routes.add({.pattern = "/suppliers/:id/reorder",
        .kind = RouteKind::ShellTabOnly,
        .title = "Reorder",
        .icon = "shopping_cart_outlined"});
    // The badge holds the provider's address, so registering the route does not itself read a
    // count.
    routes.add({.pattern = "/suppliers/requests",
        .title = "Customer Requests",
        .icon = "record_voice_over_outlined",
        .sidebar = SidebarEntry{"Operations", "Customer Requests", "record_voice_over_outlined", "record_voice_over", 11},
        .permission = "customerRequests",
        .badge = CountBadge{&requestsNeedingContactCountProvider, BadgePlace::Navigation, true}});
    routes.add({.pattern = "/suppliers/orders",
        .title = "Purchase Orders",
        .icon = "list_alt_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Purchase Orders", "list_alt_outlined", "list_alt", 4},
        .permission = "suppliers"});
    // The path /suppliers/orders/new also fits the :orderId pattern added next; the literal
    // pattern is added ahead of it.
    routes.add({.pattern = "/suppliers/orders/new",
        .title = "New Purchase Order",
        .icon = "add_shopping_cart_outlined"});
    routes.add({.pattern = "/suppliers/orders/:orderId", .title = "Supplier Order", .icon = "store_outlined"});
    routes.add({.pattern = "/suppliers/invoice-import",
        .title = "Invoice Import",
        .icon = "receipt_long_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Invoice Import", "receipt_long_outlined", "receipt_long", 5},
        .permission = "invoiceImport"});
    routes.add({.pattern = "/suppliers/:id/stock-check", .title = "Stock Check", .icon = "store_outlined"});
    // Four segments against the three of /suppliers/orders/new, so no path fits both patterns
    // although the titles are the same.
    routes.add({.pattern = "/suppliers/:id/orders/new",
        .title = "New Purchase Order",
        .icon = "add_shopping_cart_outlined"});
}

} // namespace ravelin
