#pragma once

#include "utils/online_store/sold_quantities.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyOrdersApi;

namespace restock {

// The units sold since the since-date's UTC day, over the newest 250 orders, read with
// their lines' quantities, SKUs and variant ids only.
QCoro::Task<SoldTally> soldSince(std::shared_ptr<ShopifyOrdersApi> orders, QDateTime since);

} // namespace restock
} // namespace ravelin
