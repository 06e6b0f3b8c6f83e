/*
 * Registers what the online store adds to the application: its settings, a step of the full data
 * sync and the connection check. The sync step runs the same download as the product screens and
 * takes its result from the shared download status.
 */
#include "providers/online_store/online_store_area.h"

#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/full_sync_lists.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shop_connection_check.h"
#include "state/provider_container.h"
#include "utils/counted.h"

namespace ravelin {

namespace {

// A full data sync downloads the catalogue too, and says how many products came.
QCoro::Task<QString> downloadCatalogue(state::ProviderContainer& container)
{
    co_await container.notifier(productsProvider).downloadAll();
    const CatalogueDownloadStatus status = container.read(catalogueDownloadProvider);
    // downloadAll records a failed download in the status instead of throwing, so the failure is
    // turned into an Error here for the sync to see.
    if (status.phase == CatalogueDownloadStatus::Phase::failed)
        throw Error(status.message);
    co_return counted(status.products, QStringLiteral("product"), QStringLiteral("products"));
}

} // namespace

void registerOnlineStoreArea(AreaRegistry& registry)
{
    addOnlineStoreSettings(registry.settings());
    registry.fullSync().addStep(&downloadCatalogue);
    registry.services().provide<StoreConnectionCheck>(std::make_shared<const ShopConnectionCheck>());
}

} // namespace ravelin
