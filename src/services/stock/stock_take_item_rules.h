#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/stock_take_item.h"
#include "models/stock/stock_take_session.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ravelin {

// Which product statuses a full or partial count takes besides active products.
struct StockTakeProductStatuses {
    bool draft = false;
    bool archived = false;
    bool unlisted = false; // any status other than active, draft and archived

    bool operator==(const StockTakeProductStatuses&) const = default;
};

// The item of a variant for a session at the location, made at the moment: expected
// is the available quantity of the variant's first level at the location (0 without
// one), on hand that level's on-hand quantity (else the expected); pending, no count.
StockTakeItem makeStockTakeItem(
    const ShopifyProduct& product, const ProductVariant& variant, const QString& locationId, const QDateTime& madeAt);

// The items a new session starts with, in catalogue order: none for cycle counts and
// spot checks; for full and partial counts every variant of each product the statuses
// (and for partial counts the filter) let in, except variants whose available quantity
// at the location is below zero.
QList<StockTakeItem> sessionItems(const Catalogue& catalogue, StockTakeType type, const StockTakeFilter& filter,
    const QString& locationId, StockTakeProductStatuses statuses, const QDateTime& madeAt);

// The items of a spot check: the variants of every product, whatever its status, with
// 1 or more available at the location, shuffled uniformly at random, the first `count`
// of them (all when there are fewer).
QList<StockTakeItem> spotCheckItems(
    const Catalogue& catalogue, const QString& locationId, qsizetype count, const QDateTime& madeAt);

} // namespace ravelin
