#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/credit_card_ledger_entry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ravelin {

// Whether a ledger line's amount, either sign, is the target to within a penny.
bool matchesTarget(double lineAmount, double target);

// The ledger lines a payment of the invoice can be matched to: those matched to no
// invoice, to this one, or to an invoice that is no longer listed (`listedIds`); bank
// lines only when money went out. Lines matching the target come first, then the
// others, each newest first (ties in ledger order).
QList<BankLedgerEntry> bankCandidates(
    const QList<BankLedgerEntry>& ledger, const QSet<QString>& listedIds, const QString& invoiceId, double target);
QList<CreditCardLedgerEntry> cardCandidates(
    const QList<CreditCardLedgerEntry>& ledger, const QSet<QString>& listedIds, const QString& invoiceId, double target);

// A picker's search over its lines' descriptions, each lower-cased once.
class DescriptionSearch {
public:
    explicit DescriptionSearch(const QStringList& descriptions);
    // The positions of the descriptions holding the text, ignoring case, in order; every
    // position for an empty text.
    QList<qsizetype> matching(const QString& text) const;

private:
    QStringList lowered_;
};

} // namespace ravelin
