#include "utils/payables/ledger_documents.h"

#include "utils/export_service/document_formats.h"
#include "utils/pence.h"

#include <QStringList>

namespace ravelin {

QString LedgerFilter::line() const
{
    QStringList parts;
    if (cardName)
        parts.append(*cardName);
    if (category)
        parts.append(bankCategoryLabel(*category));
    if (from)
        parts.append(QStringLiteral("from ") + shortDate(*from));
    if (to)
        parts.append(QStringLiteral("to ") + shortDate(*to));
    return parts.isEmpty() ? QStringLiteral("All transactions") : parts.join(QStringLiteral(" \u00b7 "));
}

LedgerTotals LedgerTotals::ofBank(const QList<BankLedgerEntry>& lines)
{
    LedgerTotals totals;
    for (const BankLedgerEntry& line : lines) {
        const qint64 amount = pence::fromPounds(line.amount);
        if (amount >= 0)
            totals.firstPence = pence::add(totals.firstPence, amount);
        else
            totals.secondPence = pence::add(totals.secondPence, -amount);
    }
    totals.netPence = pence::add(totals.firstPence, -totals.secondPence);
    return totals;
}

LedgerTotals LedgerTotals::ofCard(const QList<CreditCardLedgerEntry>& lines)
{
    LedgerTotals totals;
    for (const CreditCardLedgerEntry& line : lines) {
        const qint64 amount = pence::fromPounds(line.amount);
        if (amount > 0)
            totals.firstPence = pence::add(totals.firstPence, amount);
        else
            totals.secondPence = pence::add(totals.secondPence, -amount);
    }
    totals.netPence = pence::add(totals.firstPence, -totals.secondPence);
    return totals;
}

QString bankLedgerFileName(const QDate& today) { return QStringLiteral("bank_ledger_") + fileDay(today) + QStringLiteral(".pdf"); }

QString ccLedgerFileName(const QDate& today) { return QStringLiteral("cc_ledger_") + fileDay(today) + QStringLiteral(".pdf"); }

} // namespace ravelin
