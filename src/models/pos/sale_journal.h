#pragma once

#include "models/bar/sale_completion_progress.h"
#include "models/pos/loyalty_account.h"
#include "models/pos/pos_payment.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ravelin {

// The till's own record of one sale being completed, kept on disk from before its
// first call to the store until its receipt is shown, so that a sale the program did
// not finish is resumed at the next start with the amounts it started with and none of
// its steps is done twice. Each step is not started, started with its outcome unknown
// (the program may have ended, or the answer been lost, after the request left), or
// done.
struct SaleJournal {
    enum class Step { notStarted, unknown, done };

    QString saleKey;
    QDateTime startedAt;
    PosPaymentArgs args;
    PosPaymentMethod method = PosPaymentMethod::cash;
    qint64 tenderedPence = 0;

    // The order, as the sale's completion keeps it.
    SaleCompletionProgress order;

    Step debit = Step::notStarted;
    Step settlement = Step::notStarted;
    Step redemption = Step::notStarted;
    Step award = Step::notStarted;
    std::optional<LoyaltyAccount> accountAfterAward;
    Step issue = Step::notStarted;
    QString giftCardCode; // of the card issued; empty when none was
    // The card was looked for and not found, or its issue refused: not issued.
    bool giftCardReported = false;

    bool operator==(const SaleJournal&) const = default;

    bool isTab() const { return args.draftOrder.has_value(); }

    // Compact JSON. fromBytes reads what toBytes wrote and throws ravelin::Error with a
    // readable message on anything else (not JSON, a field of the wrong kind, a step or
    // method it does not know, an amount that is not a whole number of pence).
    QByteArray toBytes() const;
    static SaleJournal fromBytes(QByteArrayView bytes);
};

} // namespace ravelin
