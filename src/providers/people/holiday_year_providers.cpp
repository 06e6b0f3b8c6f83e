/*
 * Works out holiday balances for one chosen holiday year. The selected date and the start month
 * give the year, the year sets the range of two live listeners, one for absences and one for hours
 * worked, and the balances join their results with the visible staff. When the year changes, the
 * listeners are opened again on its range.
 */
#include "providers/people/holiday_year_providers.h"

#include "providers/device_providers.h"
#include "providers/people/payroll_config_provider.h"
#include "providers/people/people_repositories.h"
#include "providers/people/staff_lists_p.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_staff_repository.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SelectedHolidayYearDateNotifier> selectedHolidayYearDateProvider(
    QStringLiteral("selectedHolidayYearDateProvider"));

// The clock is read, not watched, so the passing of time does not overwrite a date chosen through
// `set`.
QDateTime SelectedHolidayYearDateNotifier::build(state::Ref& ref) { return ref.read(clockProvider)(); }

const state::Provider<int> holidayYearStartMonthProvider(QStringLiteral("holidayYearStartMonthProvider"),
    [](state::Ref& ref) { return ref.watch(payrollConfigProvider).holidayYearStartMonth; });

const state::Provider<holiday_entitlement::HolidayYear> holidayYearProvider(
    QStringLiteral("holidayYearProvider"), [](state::Ref& ref) {
        return holiday_entitlement::holidayYearFor(
            ref.watch(selectedHolidayYearDateProvider), ref.watch(holidayYearStartMonthProvider));
    });

const state::StreamProvider<QList<Absence>> yearAbsencesProvider(
    QStringLiteral("yearAbsencesProvider"), [](state::Ref& ref, state::Emitter<QList<Absence>> sink) {
        const holiday_entitlement::HolidayYear year = ref.watch(holidayYearProvider);
        // The empty list is sent as data, so that watchers get an answer and are not left loading
        // when there is no store.
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchAbsences(year.start,
            year.end, readableInto(sink, QStringLiteral("absence"), QStringLiteral("absences-read")), errorInto(sink)));
        ref.onDispose([registration] { registration->remove(); });
    });

const state::StreamProvider<QHash<QString, double>> yearHoursByEmployeeProvider(
    QStringLiteral("yearHoursByEmployeeProvider"), [](state::Ref& ref, state::Emitter<QHash<QString, double>> sink) {
        const holiday_entitlement::HolidayYear year = ref.watch(holidayYearProvider);
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchTimeEntries(
            year.start, year.end,
            [sink](repository::ReadableList<TimeEntry> list) {
                // Unreadable entries are logged and add nothing to the totals, which are summed
                // from the readable records alone.
                logUnreadablePayrollRecords(list.unreadable, QStringLiteral("time entry"), QStringLiteral("time-entries-read"));
                // The totals start afresh with each delivery, so hours are not added on top of
                // those from the delivery before.
                QHash<QString, double> hours;
                // An employee's total starts at 0 on first use, and dividing by 60.0 keeps part
                // hours: entries of 90 and 45 minutes give 1.5 + 0.75 = 2.25.
                for (const TimeEntry& entry : std::as_const(list.records))
                    hours[entry.employeeId] += entry.minutes / 60.0;
                sink.data(std::move(hours));
            },
            [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<QHash<QString, HolidayBalance>> holidayBalancesProvider(
    QStringLiteral("holidayBalancesProvider"), [](state::Ref& ref) {
        QHash<QString, HolidayBalance> balances;
        const QList<Employee> employees = ref.watch(visibleEmployeesProvider);
        const state::AsyncValue<QList<Absence>> absences = ref.watch(yearAbsencesProvider);
        // Without the absences a balance would count leave already taken as still free, so none is
        // given yet.
        if (!absences.hasValue())
            return balances;
        const holiday_entitlement::HolidayYear year = ref.watch(holidayYearProvider);
        // One employee without contracted days is enough to need the hours; an empty staff list
        // gives false.
        const bool accrues = std::any_of(
            employees.begin(), employees.end(), [](const Employee& e) { return !e.contractedDaysPerWeek.has_value(); });
        std::optional<QHash<QString, double>> hours;
        if (accrues) {
            const state::AsyncValue<QHash<QString, double>> worked = ref.watch(yearHoursByEmployeeProvider);
            if (worked.hasValue())
                hours = *worked.value();
        }
        // Read once before the loop, so all the balances are worked as of the same day.
        const QDate today = ref.read(clockProvider)().date();
        for (const Employee& employee : employees) {
            // Once the hours are known, an employee without entries gets 0. While they are loading
            // or not watched no value is passed, which keeps "not known" apart from "none worked".
            const std::optional<double> yearHours =
                hours ? std::optional<double>(hours->value(employee.id, 0)) : std::nullopt;
            balances.insert(employee.id,
                holiday_entitlement::holidayBalanceFor(employee, *absences.value(), year, today, yearHours));
        }
        return balances;
    });

} // namespace ravelin
