#pragma once

#include <QDate>
#include <QString>

namespace ravelin {

// The year of the 6 April on or before the date: the calendar year in which its tax year
// began.
int taxYearStartFor(const QDate& date);

// Pay periods in a year by pay-frequency name: "weekly" 52, "fortnightly" 26,
// "fourWeekly" 13, "monthly" 12, "quarterly" 4, "annually" 1; anything else 12.
int periodsPerYearFor(const QString& frequency);

} // namespace ravelin
