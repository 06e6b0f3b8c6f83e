/*
 * Serves the weekly rota: the live shifts of the week on screen, the minutes per cell derived from
 * them, and the writes. Saves and deletes go straight to the repository and come back through the
 * live stream, so the notifier itself holds no shifts. Copying a week reads the source week, the
 * employees and the target week in turn, then replaces the target in a single write.
 */
#include "providers/people/roster_providers.h"

#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/people/people_repositories.h"
#include "providers/people/staff_lists_p.h"
#include "providers/people/staff_week_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "utils/calendar_days.h"
#include "utils/people/staff_week.h"

#include <QSet>

namespace ravelin {

const state::StreamProvider<QList<RosterShift>> weekRosterShiftsProvider(
    QStringLiteral("weekRosterShiftsProvider"), [](state::Ref& ref, state::Emitter<QList<RosterShift>> sink) {
        // Both watched values rebuild the stream when they change: another week or another store
        // ends the old listener and opens a new one.
        const QDateTime monday = ref.watch(weekStartProvider);
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        // Shared so that the dispose callback owns the registration until the stream is torn down;
        // without the removal the listener of an old week would go on filling the sink.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchRosterShifts(monday,
            CalendarDays::addDays(monday, 6),
            readableInto(sink, QStringLiteral("roster shift"), QStringLiteral("roster-read")), errorInto(sink)));
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<QHash<QString, int>> weekRosteredByCellProvider(
    QStringLiteral("weekRosteredByCellProvider"), [](state::Ref& ref) {
        const state::AsyncValue<QList<RosterShift>> week = ref.watch(weekRosterShiftsProvider);
        return week.isData() ? staff_week::rosteredByCell(*week.value()) : QHash<QString, int>{};
    });

const state::NotifierProvider<RosterNotifier> rosterProvider(QStringLiteral("rosterProvider"));

namespace {

// The id of a shift's copy in the week of the Monday: the same for every copy of that
// shift into that week.
QString rosterCopyId(const QString& sourceId, const QDateTime& targetMonday)
{
    // A v5 uuid is computed from its text alone, so the shift id and the Monday's day text give
    // the same id on each device.
    return platform::uuidV5(QStringLiteral("roster-copy/") + sourceId + u'/' + CalendarDays::dayText(targetMonday));
}

QCoro::Task<int> copyPreviousWeekWith(std::shared_ptr<FirestoreStaffRepository> staff,
    std::shared_ptr<FirestorePayrollRepository> payroll, std::function<QDateTime()> clock, QDateTime inTargetWeek)
{
    // Any day of the target week will do: for Wednesday the 17th the target is Monday the 15th,
    // and the source runs from Monday the 8th to Sunday the 14th.
    const QDateTime target = CalendarDays::mondayOf(inTargetWeek);
    const QDateTime source = CalendarDays::addDays(target, -7);
    const repository::ReadableList<RosterShift> sourceShifts =
        co_await staff->getRosterShifts(source, CalendarDays::addDays(source, 6));
    logUnreadablePayrollRecords(sourceShifts.unreadable, QStringLiteral("roster shift"), QStringLiteral("roster-read"));
    if (sourceShifts.records.isEmpty())
        co_return 0;
    // The employees as stored now, so that a list on screen still loading never
    // counts everyone as gone.
    const repository::ReadableList<Employee> employees = co_await payroll->getAllEmployees();
    logUnreadablePayrollRecords(employees.unreadable, QStringLiteral("employee"), QStringLiteral("employees-read"));
    QSet<QString> active;
    for (const Employee& employee : employees.records) {
        if (employee.isActive)
            active.insert(employee.id);
    }
    const repository::ReadableList<RosterShift> targetShifts =
        co_await staff->getRosterShifts(target, CalendarDays::addDays(target, 6));
    const QDateTime now = clock();
    QList<RosterShift> copies;
    QSet<QString> copyIds;
    for (const RosterShift& shift : sourceShifts.records) {
        if (!active.contains(shift.employeeId))
            continue;
        RosterShift copy = shift;
        copy.id = rosterCopyId(shift.id, target);
        copy.date = CalendarDays::dayOf(CalendarDays::addDays(shift.date, 7));
        copy.lastUpdated = now;
        copyIds.insert(copy.id);
        copies.append(std::move(copy));
    }
    QStringList replaced;
    for (const RosterShift& shift : targetShifts.records) {
        // A shift whose id is among the copies is left out: the batch writes that document anew,
        // so deleting it too would clash with the write.
        if (!copyIds.contains(shift.id))
            replaced.append(shift.id);
    }
    // Unreadable documents of the week are replaced too: the copy takes the whole week.
    for (const repository::UnreadableDocument& bad : targetShifts.unreadable) {
        if (!copyIds.contains(bad.id))
            replaced.append(bad.id);
    }
    // Counted now, since the list is moved away by the next statement.
    const int copied = int(copies.size());
    co_await staff->replaceRosterShifts(std::move(replaced), std::move(copies));
    co_return copied;
}

} // namespace

std::monostate RosterNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

QCoro::Task<> RosterNotifier::saveShift(RosterShift shift)
{
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->saveRosterShift(std::move(shift));
}

QCoro::Task<> RosterNotifier::deleteShift(QString id)
{
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->deleteRosterShift(std::move(id));
}

QCoro::Task<int> RosterNotifier::copyPreviousWeek(QDateTime inTargetWeek)
{
    // The repositories and clock are taken now and passed by value, so the copy stays with the
    // store it was asked for and does not touch the notifier after suspending.
    return copyPreviousWeekWith(container_->read(staffRepositoryProvider), container_->read(payrollRepositoryProvider),
        container_->read(clockProvider), std::move(inTargetWeek));
}

} // namespace ravelin
