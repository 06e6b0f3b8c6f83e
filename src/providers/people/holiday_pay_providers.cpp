/*
 * Works out what a week of holiday is worth from the hours already worked. A live listener
 * supplies the time entries, the next provider groups them into paid weeks by employee, and the
 * last joins those weeks with the visible staff and the payroll settings. Loading and error states
 * pass through the paid weeks and become "weeks not known" in the final step, so each visible
 * employee still gets an entry there.
 */
#include "providers/people/holiday_pay_providers.h"

#include "providers/device_providers.h"
#include "providers/people/payroll_config_provider.h"
#include "providers/people/people_repositories.h"
#include "providers/people/staff_lists_p.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_staff_repository.h"
#include "utils/calendar_days.h"
#include "utils/people/weekly_pay_rules.h"

namespace ravelin {

namespace {
// 104 weeks back from this week's Monday: as far as the 52-week average looks.
constexpr int kPaidWeeksLookBackDays = 728;
} // namespace

const state::StreamProvider<QList<TimeEntry>> paidWeeksTimeEntriesProvider(
    QStringLiteral("paidWeeksTimeEntriesProvider"), [](state::Ref& ref, state::Emitter<QList<TimeEntry>> sink) {
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        // The clock is read, not watched, so the window stays as it was when the listener was
        // opened.
        const QDateTime now = ref.read(clockProvider)();
        // Counting from the Monday keeps the first week whole: in the week of Monday 5 January
        // 2026 the window opens on Monday 8 January 2024, 104 weeks earlier.
        const QDateTime from = CalendarDays::addDays(CalendarDays::mondayOf(now), -kPaidWeeksLookBackDays);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchTimeEntries(from, now,
            readableInto(sink, QStringLiteral("time entry"), QStringLiteral("time-entries-read")), errorInto(sink)));
        // The callback shares ownership of the registration, which keeps it alive until the
        // provider is disposed of and the listener is removed.
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<state::AsyncValue<QHash<QString, QList<WeeklyPay>>>> paidWeeksByEmployeeProvider(
    QStringLiteral("paidWeeksByEmployeeProvider"), [](state::Ref& ref) {
        using PaidWeeks = QHash<QString, QList<WeeklyPay>>;
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return state::AsyncValue<PaidWeeks>::data({});
        QHash<QString, Employee> hourly;
        for (const Employee& employee : ref.watch(visibleEmployeesProvider)) {
            // A missing or zero rate leaves the employee out, so the map holds nobody without
            // hourly pay.
            if (employee.hourlyRate && *employee.hourlyRate > 0)
                hourly.insert(employee.id, employee);
        }
        // Returning before the entries are watched means this provider does not open their
        // listener when nobody is paid by the hour.
        if (hourly.isEmpty())
            return state::AsyncValue<PaidWeeks>::data({});
        const OvertimeRule rule = ref.watch(payrollConfigProvider).overtime;
        const state::AsyncValue<QList<TimeEntry>> entries = ref.watch(paidWeeksTimeEntriesProvider);
        if (entries.hasError())
            return state::AsyncValue<PaidWeeks>::error(entries.error());
        if (!entries.isData())
            return state::AsyncValue<PaidWeeks>::loading();
        return state::AsyncValue<PaidWeeks>::data(weekly_pay::weeklyPayByEmployee(hourly, *entries.value(), rule));
    });

const state::Provider<QHash<QString, HolidayPayInfo>> holidayPayInfoProvider(
    QStringLiteral("holidayPayInfoProvider"), [](state::Ref& ref) {
        const HolidayPayMethod method = ref.watch(payrollConfigProvider).holidayPayMethod;
        const state::AsyncValue<QHash<QString, QList<WeeklyPay>>> paid = ref.watch(paidWeeksByEmployeeProvider);
        // Points into `paid`, which must stay in scope for the whole loop; null stands for weeks
        // still loading or in error.
        const QHash<QString, QList<WeeklyPay>>* paidWeeks = paid.isData() ? &*paid.value() : nullptr;
        const QList<WeeklyPay> none;
        const QDateTime now = ref.read(clockProvider)();
        QHash<QString, HolidayPayInfo> info;
        for (const Employee& employee : ref.watch(visibleEmployeesProvider)) {
            const auto own = paidWeeks ? paidWeeks->constFind(employee.id) : QHash<QString, QList<WeeklyPay>>::const_iterator();
            // Null means the weeks are not known, while the empty list means they are known and
            // this employee has none. The null check must come first, because without a map `own`
            // is a bare iterator that must not be compared.
            const QList<WeeklyPay>* weeks = !paidWeeks ? nullptr : own != paidWeeks->cend() ? &*own : &none;
            info.insert(employee.id, weekly_pay::holidayPayInfoFor(employee, method, weeks, now));
        }
        return info;
    });

} // namespace ravelin
