#pragma once

#include "models/operation_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// A promotion price for one overstocked variant, or its revert, as asked on the overstock
// screen: the price to send and the one it replaces, in whole pence.
struct PromotionAsk {
    enum class Kind { apply, revert };

    Kind kind = Kind::apply;
    QString productId;
    QString variantId;
    QString productTitle;
    std::optional<QString> variantTitle; // none for "Default Title"
    qint64 newPence = 0;
    qint64 oldPence = 0;

    bool operator==(const PromotionAsk&) const = default;
};

// What a promotion or revert did. The price is written first; the audit entry, the shelf
// label and the catalogue follow it whatever each other did, so a price the store holds
// is never reported as failed.
struct PromotionOutcome {
    QString operationId;
    PromotionAsk ask;
    bool priceWritten = false;
    // The store's price, when the change found it changed by someone else and sent
    // nothing: a promotion over a price no longer the one it was asked over, a revert over
    // a price no longer the promotion's, or a change finished after an unclear answer over
    // a variant changed since. The cached catalogue then holds it.
    std::optional<qint64> changedElsewherePence;
    // The later steps that failed, in words ("the price-change audit", "the shelf label"),
    // each with why.
    QStringList failedSteps;
    // Why the price was not written.
    std::optional<QString> failure;

    bool labelQueued() const;
    // The words the screen shows.
    QString message() const;
};

// Promotion prices and their reverts as journaled operations: the inputs frozen when
// asked, each write recorded before and after, a price whose answer was lost read back
// before it is sent again, and an operation whose later steps failed left open for
// "Finish" or "Give up…". Every write carries the ids made when it was asked, so sending
// one again never makes a second record.
class OverstockPromotions {
public:
    static inline const QString kJournalKind = QStringLiteral("overstockPromotion");
    static inline const QString kNotConnected = QStringLiteral("Not connected to Shopify");
    static inline const QString kSupplierId = QStringLiteral("promotion");
    static inline const QString kSupplierName = QStringLiteral("Promotion (overstock)");

    explicit OverstockPromotions(state::ProviderContainer& container) : container_(container) {}

    // Runs the ask; while an operation of the same variant is open, that one is finished
    // instead and the ask dropped.
    QCoro::Task<PromotionOutcome> run(PromotionAsk ask);
    QCoro::Task<PromotionOutcome> resume(QString operationId);
    QCoro::Task<> giveUp(QString operationId, QString why);
    // The open operations of this device, oldest first.
    QList<OperationEntry> unfinished() const;
    static PromotionAsk askOf(const OperationEntry& entry);

private:
    QCoro::Task<PromotionOutcome> drive(OperationEntry entry);

    state::ProviderContainer& container_;
};

} // namespace ravelin
