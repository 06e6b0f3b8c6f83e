#pragma once

#include "models/bar/sale_completion_progress.h"
#include "models/operation_entry.h"
#include "models/pos/loyalty_account.h"
#include "models/pos/pos_payment.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ravelin {

// The till's own record of one sale being completed, kept in the operation journal from
// before its first call to the store, so that a sale the program did not finish is
// resumed with the amounts, lines, tender and rates it started with and none of its
// steps is done twice. Each step is not started, started with its outcome unknown (the
// program may have ended, or the answer been lost, after the request left), or done.
// A till sale is the journal's kind "sale" under its sale key; a bar tab's payment is
// kind "tabSale" under the tab's draft-order id, the same at every start.
struct SaleJournal {
    enum class Step { notStarted, unknown, done };

    static inline const QString kTillSaleKind = QStringLiteral("sale");
    static inline const QString kTabSaleKind = kTabSaleJournalKind;

    QString saleKey;
    QDateTime startedAt;
    PosPaymentArgs args;
    PosPaymentMethod method = PosPaymentMethod::cash;
    qint64 tenderedPence = 0;
    // Points a whole pound earns, as set when the sale was paid; none in a journal of an
    // earlier version (the rate set now applies).
    std::optional<qint64> earnRate;

    // The order, as the sale's completion keeps it.
    SaleCompletionProgress order;

    Step debit = Step::notStarted;
    std::optional<QDateTime> debitUnknownSince;
    Step settlement = Step::notStarted;
    Step redemption = Step::notStarted;
    Step award = Step::notStarted;
    std::optional<LoyaltyAccount> accountAfterAward;
    Step issue = Step::notStarted;
    std::optional<QDateTime> issueUnknownSince;
    // The code this till chose for the card sold, kept before the card is asked for, so
    // a card found again by its note has its code; empty when none was sold or it was
    // not issued.
    QString giftCardCode;
    // The card's last characters as the store gives them, when the card was found again
    // without its code (the journal that held the code was lost): the receipt names the
    // card by them.
    QString giftCardLastCharacters;
    // The card was looked for and not found, or its issue refused: not issued.
    bool giftCardReported = false;

    bool operator==(const SaleJournal&) const = default;

    bool isTab() const { return args.draftOrder.has_value(); }
    QString kind() const { return isTab() ? kTabSaleKind : kTillSaleKind; }
    // "Sale #1001" (or "Sale" before the order has a name), "Tab Table 4 #1002".
    QString label() const;
    // The sale paid again after its journal was lost: every step the stores may have
    // done is looked for before it is done. A till sale's draft is looked for by its sale
    // key; a tab's draft is its own, and its completion is looked for when one was sent
    // (the mark it carried is kept), so an order completed elsewhere is never taken.
    void lookEverythingUp();

    // The journal's entry of the sale: `shell` gives how it stands (open, done, given
    // up) and its last problem; the rest comes from this record.
    OperationEntry toEntry(OperationEntry shell = {}) const;
    // Reads an entry of kind "sale" or "tabSale"; throws ravelin::Error with a readable
    // message on one it cannot read (a field of the wrong kind, a step or method it does
    // not know, an amount that is not a whole number of pence, a line price in part
    // pence).
    static SaleJournal fromEntry(const OperationEntry& entry);
    // Reads a sale as the till journaled it before the operation journal (box
    // "pos_sale_journal"): a tab's sale takes its draft order's id as its key.
    static SaleJournal fromLegacyBytes(QByteArrayView bytes);
};

} // namespace ravelin
