#pragma once

#include "models/people/time_entry.h"
#include "models/people/weekly_pay.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// The time entries the paid weeks are worked from: from 728 calendar days before this
// week's Monday to today, read once and then followed live, so that a change of the
// staff, the settings or one entry never reads two years of entries again. Empty while
// no store is signed in.
extern const state::StreamProvider<QList<TimeEntry>> paidWeeksTimeEntriesProvider;
// The paid weeks of every visible employee with a weekday rate, with the payroll
// settings' overtime rule; an empty map while no store is signed in or nobody visible
// is paid by the hour. In error while the entries cannot be read.
extern const state::Provider<state::AsyncValue<QHash<QString, QList<WeeklyPay>>>> paidWeeksByEmployeeProvider;
// What a week of holiday is worth to each visible employee, by the payroll settings'
// method: the 52-week average as of now has none while the paid weeks are not known.
extern const state::Provider<QHash<QString, HolidayPayInfo>> holidayPayInfoProvider;

} // namespace ravelin
