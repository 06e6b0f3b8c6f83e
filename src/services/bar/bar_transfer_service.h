#pragma once

#include "models/bar_pricing_config.h"
#include "models/online_store/shopify_product.h"
#include "models/operation_entry.h"
#include "platform/error.h"
#include "services/bar/bar_shot_pricing.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin {

class InventorySource;

// A transfer whose stock moved but whose shot cost or price was not set: moving the
// bottles again would move them twice.
class StockMovedError : public Error {
public:
    using Error::Error;
};

// One bottle-to-bar transfer as the operation journal keeps it (kind "barTransfer"): what
// moves where, and the shot's price and cost, fixed when it was asked for.
struct BarTransferPlan {
    static inline const QString kJournalKind = QStringLiteral("barTransfer");

    QString barProductId;
    QString barVariantId;
    QString barItemId;
    QString bottleItemId;
    QString shopLocationId;
    QString barLocationId;
    qint64 bottles = 0;
    BarShotPricing pricing;

    bool operator==(const BarTransferPlan&) const = default;

    qint64 shots() const;
    // "Bottle→bar transfer: 2 bottle(s) → 52 shots".
    QString reference() const;
    QJsonObject toJson() const;
    // Throws ravelin::Error on inputs it cannot read.
    static BarTransferPlan fromJson(const QJsonObject& json);
    // A new journal entry for the plan, not started.
    OperationEntry newEntry(QString id, QDateTime now) const;
};

// One bottle-to-shots transfer: whole bottles leave the shop's stock and become shots
// of a bar product at the bar, whose unit cost and selling price are set from the
// bottle. A stock movement, never a sale.
class BarTransferService {
public:
    explicit BarTransferService(std::shared_ptr<InventorySource> source) : source_(std::move(source)) {}

    // "Bottle→bar transfer: 2 bottle(s) → 52 shots".
    static QString reference(qint64 bottles, qint64 shots);
    // The transfer of the bottles to the bar variant at the locations, priced from the
    // bottle with the settings.
    static BarTransferPlan plan(QString barProductId, const ProductVariant& barVariant, const ProductVariant& bottleVariant,
        qint64 bottles, const BarPricingConfig& config, int sizeCl, QString shopLocationId, QString barLocationId);

    // Runs the journaled transfer from where its entry stands, recording the entry
    // (awaited) before and after every call: the stock moves in one adjustment (the
    // bottles off the bottle's item at the shop, the shots onto the bar variant's item at
    // the bar, applied together or not at all, each against the level read before it was
    // first sent), then the bar item's cost and the bar variant's price are set. The
    // adjustment is prepared once and kept with its idempotency key, so after a lost
    // answer it is sent again as it was and the store does it at most once. A refusal of
    // a move never sent before leaves the move not started; nothing is undone; when the
    // cost or the price fails after the stock moved, the failure (StockMovedError) says
    // the stock moved, so it is not moved again.
    QCoro::Task<BarShotPricing> run(OperationEntry entry, std::function<QCoro::Task<>(OperationEntry)> record) const;

private:
    std::shared_ptr<InventorySource> source_;
};

} // namespace ravelin
