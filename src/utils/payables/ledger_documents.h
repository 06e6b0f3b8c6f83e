#pragma once

#include "models/bank_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/credit_card_ledger_entry.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// What a ledger export was narrowed to: the card (card ledger only), the category and
// the dates, each when given.
struct LedgerFilter {
    std::optional<QString> cardName;
    std::optional<BankCategory> category;
    std::optional<QDate> from;
    std::optional<QDate> to;

    // The parts given joined by " · " ("Cash Takings Banked · from 01/03/2025"), or
    // "All transactions".
    QString line() const;
};

// A ledger's two totals and their net, in whole pence, summed over every line given: on
// the bank ledger money in (0 and above) and money out; on the card ledger charges
// (above 0) and refunds (0 and below).
struct LedgerTotals {
    qint64 firstPence = 0;
    qint64 secondPence = 0;
    qint64 netPence = 0;

    static LedgerTotals ofBank(const QList<BankLedgerEntry>& lines);
    static LedgerTotals ofCard(const QList<CreditCardLedgerEntry>& lines);
};

// The bank ledger's lines as given (sorted and filtered by the screen), A4 landscape with
// 28 pt margins: the title, the day generated and the filter on every page, the totals
// and "Page N of M" in every footer. Built on the thread pool.
QCoro::Task<QByteArray> buildBankLedgerPdf(LedgerFilter filter, QList<BankLedgerEntry> lines, QDate generatedOn);
// The credit-card ledger's lines likewise, with the merchant and a balance only where
// one was worked out.
QCoro::Task<QByteArray> buildCcLedgerPdf(LedgerFilter filter, QList<CreditCardLedgerEntry> lines, QDate generatedOn);

// "bank_ledger_" and "cc_ledger_" + the day as yyyyMMdd + ".pdf".
QString bankLedgerFileName(const QDate& today);
QString ccLedgerFileName(const QDate& today);

} // namespace ravelin
