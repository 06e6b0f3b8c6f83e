/*
 * Derives a month's figures from its stored pence; the count of costed units decides whether any
 * profit exists, and net profit builds on gross profit.
 */
#include "models/sales/monthly_income.h"

#include <QDate>

namespace ravelin {

QDateTime MonthlyIncome::month() const
{
    // "2025-03" splits into 2025 and 3; a part that is not a number reads as 0, which makes the
    // date invalid.
    const int year = QStringView(monthKey).left(4).toInt();
    const int number = QStringView(monthKey).mid(5, 2).toInt();
    return QDateTime(QDate(year, number, 1), QTime(0, 0));
}

double MonthlyIncome::stripeSharePercent() const
{
    const qint64 total = totalPence();
    return total > 0 ? double(terminalPence) / double(total) * 100 : 0;
}

std::optional<qint64> MonthlyIncome::grossProfitPence() const
{
    if (costedUnits < 1)
        return std::nullopt;
    return revenueExVatPence - cogsPence;
}

std::optional<double> MonthlyIncome::grossMarginPercent() const
{
    if (costedUnits < 1 || revenueExVatPence <= 0)
        return std::nullopt;
    return double(revenueExVatPence - cogsPence) / double(revenueExVatPence) * 100;
}

std::optional<qint64> MonthlyIncome::netProfitPence() const
{
    // A month without a costed unit stays none here too, rather than showing a loss made of fees
    // alone.
    const std::optional<qint64> gross = grossProfitPence();
    if (!gross)
        return std::nullopt;
    return *gross - cardFeesPence - capitalRepaymentsPence;
}

} // namespace ravelin
