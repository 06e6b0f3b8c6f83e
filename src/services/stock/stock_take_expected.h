#pragma once

#include "models/stock/stock_take_item.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyInventoryApi;

// The items with their expected (available) quantity as the online store holds it at
// the location now, as counting starts, rather than as the cached catalogue last had
// it; the on-hand quantity moves by the same difference. An item the store does not
// list as stocked there keeps its figures. Failures to read carry a readable message.
QCoro::Task<QList<StockTakeItem>> withExpectedFromStore(
    std::shared_ptr<ShopifyInventoryApi> inventory, QList<StockTakeItem> items, QString locationId);

} // namespace ravelin
