#pragma once

#include "models/online_store/inventory_change.h"
#include "models/online_store/shopify_location.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// Stock as the online store keeps it: adjustments, moves and corrections of the
// available quantities, the inventory levels of each location, and the locations.
class ShopifyInventoryApi {
public:
    // The available quantities the store holds now at the levels a write of this client
    // changed: after a set, once, every level of it the store accepted (those of its
    // requests that succeeded when a later one failed); after each adjustment, each
    // level's quantity read before it with its deltas added.
    using LevelsChanged = std::function<void(const QList<StockLevelToSet>& levels)>;

    explicit ShopifyInventoryApi(std::shared_ptr<ShopifyClient> client, LevelsChanged levelsChanged = {})
        : client_(std::move(client)), levelsChanged_(std::move(levelsChanged))
    {
    }

    // One adjustment under the idempotency key (a fresh one when empty). It, a move and a
    // move's preparation fail with InventoryNotStockedException, sending nothing, when
    // an item is not stocked at a location it changes.
    QCoro::Task<> adjustInventoryDeltas(
        QList<StockDelta> deltas, QString reason, QString reference, QString idempotencyKey = {});
    QCoro::Task<> moveInventory(QList<InventoryMove> moves, QString reference);
    // The move's one adjustment made ready to send, with each item's available quantity
    // read now as the quantity it changes from; sent by sendMove under a key of the
    // caller's, it can be sent again with that key after an unknown outcome and is done
    // at most once (a move already done leaves the quantities it changes from behind).
    QCoro::Task<QJsonObject> prepareMove(QList<InventoryMove> moves, QString reference);
    QCoro::Task<> sendMove(QJsonObject prepared, QString idempotencyKey);
    // The same for any adjustment: its input, each change from the available quantity
    // read now, to be kept and sent (again, after an unknown outcome) under one key. Items
    // not stocked where they change fail it with InventoryNotStockedException before
    // anything is sent.
    QCoro::Task<QJsonObject> prepareAdjustment(QList<StockDelta> deltas, QString reason, QString reference);
    QCoro::Task<> sendAdjustment(QJsonObject prepared, QString idempotencyKey);
    // Sets the available quantities, with the reason "correction"; a level with an
    // expected quantity is set only while the store still holds it. Up to 250 levels go
    // in one request; more are sent 250 at a time after a read that finds every
    // expected quantity still held (else nothing is sent). After each request that
    // succeeds, `onSet` is told how many of the levels, from the first, are now set, so
    // that a caller whose later request fails knows which ones need no sending again.
    QCoro::Task<> setInventoryLevels(QList<StockLevelToSet> levels, std::function<void(qsizetype)> onSet = {});
    QCoro::Task<std::optional<QString>> activateInventoryAtLocation(QString inventoryItemId, QString locationId);
    QCoro::Task<> deactivateInventoryLevel(QString inventoryLevelId);
    QCoro::Task<> restrictInventoryToLocation(QString inventoryItemId, QString keepLocationId);
    QCoro::Task<VariantLocationStock> getVariantLocationStock(QString variantId);
    // The available quantity of each variant stocked at the location (one not stocked
    // there is left out), 250 variants a request.
    QCoro::Task<QMap<QString, qint64>> getVariantStockAtLocation(QStringList variantIds, QString locationId);
    QCoro::Task<std::optional<QString>> getInventoryLevelId(QString inventoryItemId, QString locationId);
    QCoro::Task<QMap<QString, QString>> getVariantInventoryItemIds(QStringList variantIds);
    QCoro::Task<QList<ShopifyLocation>> getLocations();

    // The reference percent-encoded byte by byte, keeping A–Z a–z 0–9 - _ . ! ~ * ' ( ).
    static QString encodeUriComponent(const QString& text);

private:
    // The available quantity of each item at its location before the change, 250 items
    // a request; an item the store does not know fails with the prefix. An item the
    // location does not stock counts 0, and is added to `notStocked` when given.
    QCoro::Task<QMap<QString, qint64>> startingQuantities(
        const QList<StockDelta>& deltas, QString prefix, QList<StockDelta>* notStocked = nullptr);

    QCoro::Task<> checkExpectedQuantities(const QList<StockLevelToSet>& levels);

    std::shared_ptr<ShopifyClient> client_;
    LevelsChanged levelsChanged_;
};

} // namespace ravelin
