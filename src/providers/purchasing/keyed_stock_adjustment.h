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
// answer or a restart it is sent again as kept. A refusal of a try never sent before
// (nothing done) moves on to the next key of the sequence, up to `attempts`.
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
