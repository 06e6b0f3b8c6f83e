/*
 * Plugs the purchasing screens into the application. A single call registers the area's logic,
 * then ties route patterns to builders that make a screen from the page context, and lastly
 * provides the supplier tabs as a service. The builders run later, when a page is wanted, and take
 * the container, path parameters and tab id from the context they are given.
 */
#include "screens/purchasing/purchasing_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/purchasing/purchasing_logic.h"
#include "providers/suppliers/supplier_buying_tabs.h"
#include "screens/purchasing/customer_requests/customer_requests_screen.h"
#include "screens/purchasing/invoice_import/invoice_import_screen.h"
#include "screens/purchasing/invoice_import_picker_screen.h"
#include "screens/purchasing/new_purchase_order_screen.h"
#include "screens/purchasing/purchase_orders_screen.h"
#include "screens/purchasing/stock_tab.h"
#include "screens/purchasing/supplier_order_detail_screen.h"
#include "screens/purchasing/supplier_reorder_screen.h"
#include "screens/purchasing/supplier_stock_check_screen.h"
#include "screens/purchasing/supplier_purchase_orders_tab.h"

#include <QVariant>

namespace ravelin {

namespace {

// Lets code that knows just the SupplierBuyingTabs interface obtain this area's two tabs. It holds
// no state, so one shared const instance can serve each supplier; the parent passed in owns the
// new widget.
class PurchasingSupplierTabs : public SupplierBuyingTabs {
public:
    QWidget* stockTab(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const override
    {
        return new purchasing::StockTab(container, supplierId, parent);
    }
    QWidget* ordersTab(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const override
    {
        return new purchasing::SupplierPurchaseOrdersTab(container, supplierId, parent);
    }
};

} // namespace

void registerPurchasingArea(AreaRegistry& registry)
{
    registerPurchasingLogic(registry);
    // This route is added whole, with pattern, title, icon and builder, whereas the setBuilder
    // calls below supply just a builder for a pattern.
    registry.routes().add({.pattern = "/suppliers/:id/invoice-import",
        .title = "Invoice Import",
        .icon = "receipt_long_outlined",
        .builder = [](const navigation::PageContext& c) {
            return new purchasing::InvoiceImportScreen(
                c.container, &c.router, c.match.params.value(QStringLiteral("id")), c.tabId);
        }});
    // As in the other builders, no parent is passed to the new screen, so the caller has to take
    // ownership of what it gets back.
    registry.routes().setBuilder(QStringLiteral("/suppliers/invoice-import"), [](const navigation::PageContext& c) {
        return new purchasing::InvoiceImportPickerScreen(c.container);
    });
    registry.routes().setBuilder(QStringLiteral("/suppliers/requests"), [](const navigation::PageContext& c) {
        return new purchasing::CustomerRequestsScreen(c.container);
    });
    registry.routes().setBuilder(QStringLiteral("/suppliers/orders"), [](const navigation::PageContext& c) {
        return new purchasing::PurchaseOrdersScreen(c.container);
    });
    registry.routes().setBuilder(QStringLiteral("/suppliers/orders/:orderId"), [](const navigation::PageContext& c) {
        return new purchasing::SupplierOrderDetailScreen(c.container, c.match.params.value(QStringLiteral("orderId")), c.tabId);
    });
    // The all-suppliers view, or one supplier's when the navigation names it as its
    // extra data; the shell's tab of one supplier names it in the path.
    registry.routes().setBuilder(QStringLiteral("/suppliers/reorder"), [](const navigation::PageContext& c) {
        // A QVariant that is unset or can't be turned into a string yields an empty string, which
        // becomes nullopt and so the all-suppliers view.
        const QString supplierId = c.arguments.toString();
        return new purchasing::SupplierReorderScreen(
            c.container, supplierId.isEmpty() ? std::nullopt : std::optional<QString>(supplierId));
    });
    // The id from the path is passed on as it is: even an empty one would arrive as a set value,
    // unlike in the route above, where empty means no supplier.
    registry.routes().setBuilder(QStringLiteral("/suppliers/:id/reorder"), [](const navigation::PageContext& c) {
        return new purchasing::SupplierReorderScreen(c.container, c.match.params.value(QStringLiteral("id")));
    });
    // This path also has the shape of "/suppliers/orders/:orderId" with "new" as the id, so
    // reaching this screen depends on the table preferring the literal pattern.
    registry.routes().setBuilder(QStringLiteral("/suppliers/orders/new"), [](const navigation::PageContext& c) {
        return new purchasing::NewPurchaseOrderScreen(c.container, std::nullopt);
    });
    registry.routes().setBuilder(QStringLiteral("/suppliers/:id/orders/new"), [](const navigation::PageContext& c) {
        return new purchasing::NewPurchaseOrderScreen(c.container, c.match.params.value(QStringLiteral("id")));
    });
    registry.routes().setBuilder(QStringLiteral("/suppliers/:id/stock-check"), [](const navigation::PageContext& c) {
        return new purchasing::SupplierStockCheckScreen(c.container, c.match.params.value(QStringLiteral("id")));
    });
    // Provided under the interface type, not the concrete class, which is local to this source;
    // the const pointer is why the tab methods are const.
    registry.services().provide<SupplierBuyingTabs>(std::make_shared<const PurchasingSupplierTabs>());
}

} // namespace ravelin
