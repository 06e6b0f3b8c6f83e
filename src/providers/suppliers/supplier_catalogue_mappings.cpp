#include "providers/background_failures.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/online_store/shopify_catalogue_api.h"

#include "platform/detached_task.h"

#include <QPointer>

// The catalogue's mappings as backed up in the shop products' metafields: the mirror
// of each change, the backup of all of them and the restore.
namespace ravelin {

void SupplierCatalogueNotifier::mirrorMappings(const QSet<QString>& productIds)
{
    if (productIds.isEmpty() || !container_)
        return;
    std::shared_ptr<ShopifyCatalogueApi> api = container_->read(shopifyCatalogueApiProvider);
    if (!api)
        return;
    // Every product of the set is written, an empty list for one whose last mapping went.
    MappingsByProduct byProduct;
    QHash<QString, qsizetype> at;
    for (const QString& id : productIds) {
        at.insert(id, byProduct.size());
        byProduct.append({id, {}});
    }
    for (const SupplierProduct& row : state()) {
        if (row.archived || !row.shopifyProductId || !row.shopifyVariantId || row.shopifyVariantId->isEmpty())
            continue;
        const auto product = at.constFind(*row.shopifyProductId);
        if (product != at.constEnd())
            byProduct[*product].second.append(mappingEntryOf(row));
    }
    mirrorsToSend_.append(std::move(byProduct));
    if (!mirroring_)
        platform::startDetached(sendMirrors(std::move(api)), QStringLiteral("supplier-mappings-mirror"));
}

QCoro::Task<> SupplierCatalogueNotifier::sendMirrors(std::shared_ptr<ShopifyCatalogueApi> api)
{
    QPointer<SupplierCatalogueNotifier> self(this);
    mirroring_ = true;
    while (self && !self->mirrorsToSend_.isEmpty()) {
        MappingsByProduct next = self->mirrorsToSend_.takeFirst();
        try {
            QCoro::Task<> saving = api->saveSupplierMappings(std::move(next));
            co_await std::move(saving);
        } catch (...) {
            if (self && self->container_)
                reportCurrentFailure(*self->container_, QStringLiteral("The supplier mappings could not be backed up to the online store"),
                    QStringLiteral("supplier-mappings-mirror"));
        }
    }
    if (self)
        self->mirroring_ = false;
}

QCoro::Task<int> SupplierCatalogueNotifier::backupAllMappingsToShopify()
{
    std::shared_ptr<ShopifyCatalogueApi> api = container_ ? container_->read(shopifyCatalogueApiProvider) : nullptr;
    if (!api)
        throw Error(QStringLiteral("Shopify is not configured — cannot back up mappings."));
    MappingsByProduct byProduct = groupEntriesByProduct(state());
    const int products = int(byProduct.size());
    if (products == 0)
        co_return 0;
    QCoro::Task<> saving = api->saveSupplierMappings(std::move(byProduct));
    co_await std::move(saving);
    co_return products;
}

QCoro::Task<std::optional<MappingRestoreResult>> SupplierCatalogueNotifier::restoreMappingsFromShopify()
{
    const Catalogue products = container_ ? container_->read(allProductsCachedProvider).valueOr({}) : Catalogue();
    if (products.isEmpty())
        co_return std::nullopt;
    MappingRestoreResult result = reconcileMappingsFromShopify(state(), products);
    QList<MappingUpdate> updates;
    for (const MappingRestoreOperation& operation : result.operations)
        updates.append({operation.rowId, operation.productId, operation.variantId});
    co_await saveMappingBulk(std::move(updates));
    co_return result;
}

} // namespace ravelin
