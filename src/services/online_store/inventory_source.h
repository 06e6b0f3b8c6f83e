#pragma once

#include "models/online_store/catalogue_updates.h"
#include "models/online_store/inventory_change.h"
#include "models/stock_source.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyCatalogueApi;
class ShopifyInventoryApi;

// The stock and price interface through which bar transfers, tastings and gift sets
// move stock.
class InventorySource {
public:
    static inline const QString kDefaultReason = QStringLiteral("movement_created");

    virtual ~InventorySource() = default;
    // One adjustment of every delta. Sent under the caller's idempotency key when one
    // is given, so that sending it again after a lost answer is done at most once; a
    // fresh key otherwise.
    virtual QCoro::Task<> adjustDeltas(
        QList<StockDelta> deltas, QString reference, QString reason = kDefaultReason, QString idempotencyKey = {}) = 0;
    // The adjustment made ready to send, each change from the available quantity read
    // now (its changeFromQuantity): kept by the caller and sent, again after an unknown
    // outcome, as it is and under one key, so the store does it at most once.
    virtual QCoro::Task<QJsonObject> prepareAdjustment(QList<StockDelta> deltas, QString reference, QString reason) = 0;
    virtual QCoro::Task<> sendAdjustment(QJsonObject prepared, QString idempotencyKey) = 0;
    virtual QCoro::Task<> updateVariantPrices(QList<PriceUpdate> updates) = 0;
    virtual QCoro::Task<> updateItemCost(QString inventoryItemId, double unitCost) = 0;
};

// Stock kept in the online store: every call goes to the store's inventory or
// catalogue unchanged.
class ShopifyInventorySource : public InventorySource {
public:
    ShopifyInventorySource(std::shared_ptr<ShopifyInventoryApi> inventory, std::shared_ptr<ShopifyCatalogueApi> catalogue)
        : inventory_(std::move(inventory))
        , catalogue_(std::move(catalogue))
    {
    }

    QCoro::Task<> adjustDeltas(QList<StockDelta> deltas, QString reference, QString reason = kDefaultReason,
        QString idempotencyKey = {}) override;
    QCoro::Task<QJsonObject> prepareAdjustment(QList<StockDelta> deltas, QString reference, QString reason) override;
    QCoro::Task<> sendAdjustment(QJsonObject prepared, QString idempotencyKey) override;
    QCoro::Task<> updateVariantPrices(QList<PriceUpdate> updates) override;
    QCoro::Task<> updateItemCost(QString inventoryItemId, double unitCost) override;

private:
    std::shared_ptr<ShopifyInventoryApi> inventory_;
    std::shared_ptr<ShopifyCatalogueApi> catalogue_;
};

// The source for the stock-source setting: fails for application-managed stock
// (whether or not the store is connected), none without a store client.
std::shared_ptr<InventorySource> makeInventorySource(
    StockSource source, std::shared_ptr<ShopifyInventoryApi> inventory, std::shared_ptr<ShopifyCatalogueApi> catalogue);

} // namespace ravelin
