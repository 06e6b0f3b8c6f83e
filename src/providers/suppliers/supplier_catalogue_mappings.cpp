#include "providers/background_failures.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/suppliers/mapping_backup_road.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "platform/crash_log.h"
#include "services/online_store/shopify_catalogue_api.h"

#include "platform/detached_task.h"

#include <QPointer>

// The catalogue's mappings as backed up in the shop products' metafields: the mirror
// of each change, the backup of all of them and the restore.
namespace ravelin {

void SupplierCatalogueNotifier::mirrorMappings(const QSet<QString>& productIds)
{
    if (productIds.isEmpty() || !container_ || !container_->read(shopifyCatalogueApiProvider))
        return;
    platform::startDetached(sendMirror(QStringList(productIds.begin(), productIds.end())), QStringLiteral("supplier-mappings-mirror"));
}

QCoro::Task<> SupplierCatalogueNotifier::sendMirror(QStringList productIds)
{
    QPointer<SupplierCatalogueNotifier> self(this);
    state::ProviderContainer* container = container_;
    try {
        co_await MappingBackupRoad(*container).rewriteBackups(std::move(productIds));
    } catch (...) {
        if (self && self->container_)
            reportCurrentFailure(*self->container_, QStringLiteral("The supplier mappings could not be backed up to the online store"),
                QStringLiteral("supplier-mappings-mirror"));
    }
}

QCoro::Task<> SupplierCatalogueNotifier::resumeMirrors()
{
    try {
        MappingBackupRoad road(*container_);
        if (!road.unfinished().isEmpty())
            co_await road.resumeAll();
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("supplier-mappings-mirror"));
    }
}

QCoro::Task<int> SupplierCatalogueNotifier::backupAllMappingsToShopify()
{
    std::shared_ptr<ShopifyCatalogueApi> api = container_ ? container_->read(shopifyCatalogueApiProvider) : nullptr;
    if (!api)
        throw Error(QStringLiteral("Shopify is not configured — cannot back up mappings."));
    co_return co_await MappingBackupRoad(*container_).backupAll();
}

QCoro::Task<std::optional<MappingRestoreResult>> SupplierCatalogueNotifier::restoreMappingsFromShopify()
{
    const Catalogue products = container_ ? container_->read(allProductsCachedProvider).valueOr({}) : Catalogue();
    if (products.isEmpty())
        co_return std::nullopt;
    MappingRestoreResult result = reconcileMappingsFromShopify(state(), products, container_->read(mappingConfigProvider));
    QList<MappingUpdate> updates;
    for (const MappingRestoreOperation& operation : result.operations)
        updates.append({operation.rowId, operation.productId, operation.variantId});
    co_await saveMappingBulk(std::move(updates), MappingRowsToChange::unmappedOnly);
    co_return result;
}

} // namespace ravelin
