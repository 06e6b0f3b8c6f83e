#include "services/bar/bar_transfer_service.h"

#include "services/online_store/inventory_source.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

QCoro::Task<BarShotPricing> run(std::shared_ptr<InventorySource> source, QString shopLocationId, QString barLocationId,
    QString barProductId, ProductVariant barVariant, ProductVariant bottleVariant, qint64 bottles,
    BarPricingConfig config, int sizeCl)
{
    const BarShotPricing pricing = computeBarShot(bottleVariant, config, sizeCl);
    const qint64 shots = pence::times(bottles, pricing.shotsPerBottle);
    const QString moved = BarTransferService::reference(bottles, shots);
    // Lists built before the co_await: GCC 12 cannot keep a braced list's array in the
    // coroutine's frame.
    const QList<StockDelta> deltas{
        {-bottles, bottleVariant.inventoryItemId, shopLocationId}, {shots, barVariant.inventoryItemId, barLocationId}};
    const QList<PriceUpdate> price{{barProductId, barVariant.id, pricing.shotPriceText(), std::nullopt, false}};
    co_await source->adjustDeltas(deltas, moved, InventorySource::kDefaultReason);
    try {
        co_await source->updateItemCost(barVariant.inventoryItemId, pricing.perShotCostPounds());
    } catch (const std::exception& e) {
        throw StockMovedError(QStringLiteral("The stock moved (%1), but the shot's cost and price were not set: %2")
                        .arg(moved, errorMessage(e)));
    }
    try {
        co_await source->updateVariantPrices(price);
    } catch (const std::exception& e) {
        throw StockMovedError(QStringLiteral("The stock moved (%1) and the shot's cost was set, but its price was not: %2")
                        .arg(moved, errorMessage(e)));
    }
    co_return pricing;
}

} // namespace

QString BarTransferService::reference(qint64 bottles, qint64 shots)
{
    return QStringLiteral("Bottle\u2192bar transfer: %1 bottle(s) \u2192 %2 shots").arg(bottles).arg(shots);
}

QCoro::Task<BarShotPricing> BarTransferService::transfer(QString barProductId, ProductVariant barVariant,
    ProductVariant bottleVariant, qint64 bottles, BarPricingConfig config, int sizeCl) const
{
    return run(source_, shopLocationId_, barLocationId_, std::move(barProductId), std::move(barVariant),
        std::move(bottleVariant), bottles, std::move(config), sizeCl);
}

} // namespace ravelin
