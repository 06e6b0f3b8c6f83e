#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace ravelin {

// A run of whole days at local midnight, the first and the last both included.
struct DateRange {
    QDate first;
    QDate last;

    bool operator==(const DateRange&) const = default;
    // "yyyy-MM-dd..yyyy-MM-dd": tells ranges apart as a key.
    QString key() const;
};

// The period chosen on the accounting screen, in the order of its chips.
enum class AccountingPeriod { thisMonth, lastMonth, thisQuarter, lastQuarter, thisYear, lastYear };
inline constexpr std::array<AccountingPeriod, 6> kAccountingPeriods = {AccountingPeriod::thisMonth,
    AccountingPeriod::lastMonth, AccountingPeriod::thisQuarter, AccountingPeriod::lastQuarter,
    AccountingPeriod::thisYear, AccountingPeriod::lastYear};

// The chip's text: "This Month", "Last Quarter".
QString accountingPeriodLabel(AccountingPeriod period);

namespace AccountingPeriodX {

// The period as days, on the given day: the current month, quarter and year end that
// day; quarters and years are counted from the fiscal year's start month (1 to 12; any
// other value counts as 1), months are calendar months.
DateRange rangeWithFiscalStart(AccountingPeriod period, int fiscalStartMonth, const QDate& today);

} // namespace AccountingPeriodX

} // namespace ravelin
