#pragma once

#include "models/bar_pricing_config.h"
#include "models/online_store/shopify_product.h"
#include "platform/error.h"
#include "services/bar/bar_shot_pricing.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class InventorySource;

// A transfer whose stock moved but whose shot cost or price was not set: moving the
// bottles again would move them twice.
class StockMovedError : public Error {
public:
    using Error::Error;
};

// One bottle-to-shots transfer: whole bottles leave the shop's stock and become shots
// of a bar product at the bar, whose unit cost and selling price are set from the
// bottle. A stock movement, never a sale.
class BarTransferService {
public:
    BarTransferService(std::shared_ptr<InventorySource> source, QString shopLocationId, QString barLocationId)
        : source_(std::move(source)), shopLocationId_(std::move(shopLocationId)), barLocationId_(std::move(barLocationId))
    {
    }

    // "Bottle→bar transfer: 2 bottle(s) → 52 shots".
    static QString reference(qint64 bottles, qint64 shots);

    // Moves the stock in one adjustment (the bottles off the bottle's item at the shop,
    // the shots onto the bar variant's item at the bar, applied together or not at
    // all, each against the level read just before), then sets the bar item's cost and
    // the bar variant's price. Nothing is undone: when the cost or the price fails
    // after the stock moved, the failure (StockMovedError) says the stock moved, so it
    // is not moved again.
    QCoro::Task<BarShotPricing> transfer(QString barProductId, ProductVariant barVariant, ProductVariant bottleVariant,
        qint64 bottles, BarPricingConfig config, int sizeCl) const;

private:
    std::shared_ptr<InventorySource> source_;
    QString shopLocationId_;
    QString barLocationId_;
};

} // namespace ravelin
