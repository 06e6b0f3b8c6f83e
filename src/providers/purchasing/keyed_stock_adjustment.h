#pragma once

#include "models/online_store/inventory_change.h"
#include "models/operation_entry.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin {

class OperationJournal;
class ShopifyInventoryApi;

// One journaled step that adds stock in the online store at most once: the adjustment
// is made ready (each change from the quantity read then) and kept in the step with the
// key of the try, and sent under that key until the store answers it; after a lost
// answer or a restart it is sent again as kept. A refusal (nothing done under that key,
// whether the try was sent first or again) moves on to the next key of the sequence,
// made ready again from the quantities then, up to `attempts`; the try reached is kept
// in the step, so a start again goes on from it.
struct KeyedStockAdjustment {
    QString step;
    QList<StockDelta> deltas;
    QString reason;
    QString reference;
    std::function<QString(int attempt)> keyOf;
    int attempts = 12;
};

QCoro::Task<> addStockOnce(std::shared_ptr<ShopifyInventoryApi> inventory, std::shared_ptr<OperationJournal> journal,
    OperationEntry& entry, KeyedStockAdjustment adjustment, QDateTime now);

} // namespace ravelin
