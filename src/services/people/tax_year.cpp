/*
 * Places a date in its UK tax year and turns a pay-frequency name into periods per year.
 */
#include "services/people/tax_year.h"

namespace ravelin {

int taxYearStartFor(const QDate& date)
{
    const bool fromSixthApril = date.month() > 4 || (date.month() == 4 && date.day() >= 6);
    // 5 April 2026 gives 2025, 6 April 2026 gives 2026.
    return fromSixthApril ? date.year() : date.year() - 1;
}

int periodsPerYearFor(const QString& frequency)
{
    if (frequency == QLatin1String("weekly"))
        return 52;
    if (frequency == QLatin1String("fortnightly"))
        return 26;
    if (frequency == QLatin1String("fourWeekly"))
        return 13;
    if (frequency == QLatin1String("quarterly"))
        return 4;
    if (frequency == QLatin1String("annually"))
        return 1;
    // Names are compared case-sensitively, so "Weekly" ends here too.
    return 12;
}

} // namespace ravelin
