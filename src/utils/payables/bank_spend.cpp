/*
 * Totals the money gone out of the bank from a start moment and finds how far the lines reach,
 * scanning the whole list each time, so the lines may come in any order.
 */
#include "utils/payables/bank_spend.h"

#include "utils/pence.h"

namespace ravelin {

double realSpendSince(const QList<BankLedgerEntry>& lines, const QDateTime& start)
{
    qint64 spent = 0;
    for (const BankLedgerEntry& line : lines) {
        if (line.amount >= 0 || line.date < start)
            continue;
        if (line.categoryId == BankCategory::creditCardPayment || line.categoryId == BankCategory::directorsLoan
            || line.categoryId == BankCategory::cashDeposit)
            continue;
        // Debits are negative, so a line of -12.34 adds 1234 pence.
        spent = pence::add(spent, -pence::fromPounds(line.amount));
    }
    return double(spent) / 100.0;
}

std::optional<SpendPeriod> spendPeriod(const QList<BankLedgerEntry>& lines, const QDateTime& start)
{
    std::optional<QDateTime> latest;
    for (const BankLedgerEntry& line : lines) {
        // Credits count here too, so the period can end on a line that adds no spend.
        if (line.date >= start && (!latest || line.date > *latest))
            latest = line.date;
    }
    if (!latest)
        return std::nullopt;
    return SpendPeriod{start, *latest};
}

} // namespace ravelin
