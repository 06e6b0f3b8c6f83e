/*
 * Sends a stock, price or reorder-level edit to Shopify and then repeats it in the local catalogue
 * through productsProvider. Each coroutine first gets its client or throws, then awaits the store,
 * and touches the local catalogue after the store call has returned. A price edit goes on to queue
 * a shelf label, whose failure is told in the message instead of thrown.
 */
#include "providers/lookup/product_detail_edits.h"

#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"

namespace ravelin::lookup {

namespace {

// Who queued a shelf label, as the label queue names it.
const QString kDetailLabelSource = QStringLiteral("Find Product");

// Turns a missing client into an Error before a request is made; the shared pointer returned keeps
// the client alive across the caller's awaits.
template <typename Api>
std::shared_ptr<Api> connectedApi(std::shared_ptr<Api> api)
{
    if (!api)
        throw Error(PriceLabelsNotifier::kNotConnectedMessage);
    return api;
}

} // namespace

QCoro::Task<QString> saveVariantStock(state::ProviderContainer& container, StockEditRequest edit)
{
    const std::shared_ptr<ShopifyInventoryApi> api = connectedApi(container.read(shopifyInventoryApiProvider));
    // Shopify sets a quantity at a location once the item is stocked there, so this comes first.
    // It stands outside the try: its failure goes straight to the caller.
    co_await api->activateInventoryAtLocation(edit.inventoryItemId, edit.locationId);
    // The text is carried out of the handler because co_await is not allowed inside a catch block,
    // and the stock is asked for again below.
    QString failure;
    try {
        QList<StockLevelToSet> levels;
        levels.append(StockLevelToSet{edit.inventoryItemId, edit.locationId, edit.quantity, edit.startedFrom});
        co_await api->setInventoryLevels(std::move(levels));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!failure.isEmpty()) {
        std::optional<qint64> held;
        try {
            const QStringList asked{edit.variantId};
            const QMap<QString, qint64> now = co_await api->getVariantStockAtLocation(asked, edit.locationId);
            if (now.contains(edit.variantId))
                held = now.value(edit.variantId);
        } catch (...) {
            // The refusal itself is still told.
        }
        // An edit started from 5 while the store now holds 3 gets the note with 3. If the store
        // still holds 5, the refusal had another cause and stands alone.
        if (held && *held != edit.startedFrom)
            failure += stockChangedNote(*held);
        throw Error(failure);
    }
    container.notifier(productsProvider).updateStockLocally(edit.inventoryItemId, edit.locationId, edit.quantity);
    co_return kStockUpdatedMessage;
}

QCoro::Task<QString> saveVariantPrice(state::ProviderContainer& container, PriceEditRequest edit)
{
    const std::shared_ptr<ShopifyCatalogueApi> api = connectedApi(container.read(shopifyCatalogueApiProvider));
    const QString price = money::decimals(edit.edit.pricePence);
    const std::optional<QString> compareAt
        = edit.edit.compareAtPence ? std::optional(money::decimals(*edit.edit.compareAtPence)) : std::nullopt;
    const bool clearCompareAt = !compareAt;
    QList<PriceUpdate> updates;
    updates.append(PriceUpdate{edit.productId, edit.variantId, price, compareAt, clearCompareAt});
    co_await api->updateVariantPrices(std::move(updates));
    QList<PricePatch> patches;
    patches.append(PricePatch{edit.variantId, price, compareAt, clearCompareAt});
    // Patched before the label is tried, so a label failure cannot leave the old price in the
    // local catalogue.
    container.notifier(productsProvider).patchVariantPrices(patches);
    // A change of the compare-at price alone ends here and queues no label.
    if (edit.edit.pricePence == edit.oldPricePence)
        co_return kPriceUpdatedMessage;
    // The till charges the new price at once; the shelf label has to follow it.
    QList<PriceLabelChange> labels;
    // The label takes pounds, so 1250 pence becomes 12.5.
    labels.append(PriceLabelChange::create(QString(), kDetailLabelSource, edit.productId, edit.variantId,
        edit.productTitle, double(edit.oldPricePence) / 100, double(edit.edit.pricePence) / 100,
        PriceUpdateMode::sellAtRrp, container.read(clockProvider)(), edit.variantTitle));
    QString labelFailure;
    try {
        co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(std::move(labels));
    } catch (...) {
        labelFailure = errorMessage(std::current_exception());
    }
    // The store already has the new price, so throwing here would wrongly report the whole edit as
    // failed.
    if (!labelFailure.isEmpty())
        co_return kPriceUpdatedMessage + QStringLiteral(", but the shelf label was not queued: ") + labelFailure;
    co_return kPriceUpdatedMessage;
}

QCoro::Task<QString> saveReorderLevels(state::ProviderContainer& container, StockLevelUpdate levels)
{
    const std::shared_ptr<ShopifyCatalogueApi> api = connectedApi(container.read(shopifyCatalogueApiProvider));
    QList<StockLevelUpdate> updates{levels};
    co_await api->saveMaxStockLevels(std::move(updates));
    container.notifier(productsProvider).updateReorderLevelsLocally(levels);
    co_return kReorderLevelsUpdatedMessage;
}

} // namespace ravelin::lookup
