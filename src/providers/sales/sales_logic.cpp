/*
 * Enters the sales area's repositories, settings, open work and services in the shared registry,
 * and adds its step to the full sync. The two services are registered under their interface types,
 * so their users need not know the sales classes.
 */
#include "providers/sales/sales_logic.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/full_sync_lists.h"
#include "providers/sales/sale_news.h"
#include "providers/sales/sales_open_work.h"
#include "providers/sales/sales_daily_source.h"
#include "providers/sales/sales_repositories.h"
#include "providers/sales/sales_settings.h"
#include "providers/sales/sales_variant_velocity.h"

namespace ravelin {

void registerSalesLogic(AreaRegistry& registry)
{
    addSalesRepositories(registry.repositories());
    addSalesSettings(registry.settings());
    addSalesOpenWork(registry.openWork());
    registry.services().provide<VariantVelocitySource>(std::make_shared<const SalesVariantVelocity>());
    registry.services().provide<DailySalesSource>(std::make_shared<const SalesHistoryForCashFlow>());
    // The sales figures shown read again what today's sales can have changed.
    registry.fullSync().addStep([](state::ProviderContainer& container) -> QCoro::Task<QString> {
        // The step waits for nothing after the announcement, so the sync does not learn from it
        // when the figures have been read again.
        container.read(saleNewsProvider)->announceNow();
        co_return QString();
    });
}

} // namespace ravelin
