/*
 * Sets up the payables area in the registry: the shared logic, the service that opens invoice
 * sheets, and the builders for the list and single-invoice routes. The builders run per page,
 * taking the container from the page's context.
 */
#include "screens/finance/invoices/payables_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/payables/payables_logic.h"
#include "screens/finance/invoices/invoice_detail_by_id.h"
#include "screens/finance/invoices/invoices_screen.h"
#include "screens/finance/invoices/supplier_invoice_editor.h"

namespace ravelin {

using namespace navigation;

void registerPayablesArea(AreaRegistry& registry)
{
    // Must run before the service is provided below; in the other order the logic's own service
    // would replace the one with the editor.
    registerPayablesLogic(registry);
    // The screens' own service, with the detail sheet as the order invoice's editor,
    // stands in place of the logic's.
    registry.services().provide<SupplierPayables>(std::make_shared<const payables::PayablesWithEditor>());
    registry.routes().setBuilder(QStringLiteral("/finance/invoices"),
        [](const PageContext& c) { return new payables::FinanceInvoicesScreen(c.container); });
    registry.routes().add({.pattern = "/finance/invoices/:id",
        .title = "Invoice",
        .icon = "receipt_outlined",
        .builder = [](const PageContext& c) {
            // The id is the text in the path's last part: "/finance/invoices/42" gives "42".
            return new payables::FinanceInvoiceDetailById(c.container, c.match.params.value(QStringLiteral("id")));
        }});
}

} // namespace ravelin
