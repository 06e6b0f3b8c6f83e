#pragma once

#include "models/people/absence.h"
#include "models/people/holiday_balance.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/people/holiday_entitlement.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// Any date inside the holiday year shown; it starts at the time now and outlives the
// screens that show it.
class SelectedHolidayYearDateNotifier : public state::Notifier<QDateTime> {
    Q_OBJECT
public:
    QDateTime build(state::Ref& ref) override;
    void set(const QDateTime& date) { setState(date); }
};

extern const state::NotifierProvider<SelectedHolidayYearDateNotifier> selectedHolidayYearDateProvider;
// The first month of the holiday year, from the payroll settings.
extern const state::Provider<int> holidayYearStartMonthProvider;
// The holiday year holding the selected date.
extern const state::Provider<holiday_entitlement::HolidayYear> holidayYearProvider;
// The absences that overlap the holiday year, live; empty while no store is signed in.
extern const state::StreamProvider<QList<Absence>> yearAbsencesProvider;
// The hours each employee worked in the holiday year, live; empty while no store is
// signed in.
extern const state::StreamProvider<QHash<QString, double>> yearHoursByEmployeeProvider;
// The holiday-year balance of every visible employee; empty until the year's absences
// have arrived. The year's hours are watched only while some visible employee has no
// contracted days, whose leave accrues from them.
extern const state::Provider<QHash<QString, HolidayBalance>> holidayBalancesProvider;

} // namespace ravelin
