/*
 * Builds the list of areas the program runs with: one function calls each area's own registration
 * function on a registry it is given, and the other wraps that in a fresh registry and hands it
 * out read-only.
 */
#include "app/area_list.h"

#include "providers/area_registry.h"
#include "providers/documents/documents_area.h"
#include "providers/lookup/lookup_area.h"
#include "providers/online_store/online_store_area.h"
#include "providers/payables/payables_area.h"
#include "providers/people/people_area.h"
#include "screens/sales_monitor/sales_area.h"
#include "screens/suppliers/suppliers_area.h"
#include "screens/auth/accounts_area.h"
#include "screens/bar/bar_area.h"
#include "screens/finance/accounting_area.h"
#include "screens/orders/orders_area.h"
#include "screens/pos/pos_area.h"
#include "screens/pricing/pricing_area.h"
#include "screens/purchasing/purchasing_area.h"
#include "screens/shell/shell_area.h"
#include "screens/stock_take/stock_area.h"

namespace ravelin::app {

// The calls run in the written order, which the header gives as lowest first, so a new area's call
// goes at its place in that order.
void registerAllAreas(AreaRegistry& registry)
{
    registerAccountsArea(registry);
    registerShellArea(registry);
    registerOnlineStoreArea(registry);
    registerDocumentsArea(registry);
    registerOrdersArea(registry);
    registerPricingArea(registry);
    registerBarArea(registry);
    registerPosArea(registry);
    registerStockArea(registry);
    registerSuppliersArea(registry);
    registerPurchasingArea(registry);
    registerLookupArea(registry);
    registerSalesArea(registry);
    registerPayablesArea(registry);
    registerAccountingArea(registry);
    registerPeopleArea(registry);
}

std::shared_ptr<const AreaRegistry> applicationAreas()
{
    // Each call builds a separate registry, so callers that must share one have to pass the
    // pointer on.
    auto registry = std::make_shared<AreaRegistry>();
    registerAllAreas(*registry);
    return registry;
}

} // namespace ravelin::app
