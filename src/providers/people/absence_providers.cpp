/*
 * Writes absences and lists those of the week shown. A write goes straight to the repository and
 * changes no state here; the change comes back through the live query, which feeds the week's list
 * and, from it, the lists by employee. The notifier must have been built before a write, as build
 * keeps the container that the writes read from.
 */
#include "providers/people/absence_providers.h"

#include "providers/people/people_repositories.h"
#include "providers/people/staff_lists_p.h"
#include "providers/people/staff_week_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_staff_repository.h"
#include "utils/calendar_days.h"

namespace ravelin {

const state::NotifierProvider<AbsenceNotifier> absenceNotifierProvider(QStringLiteral("absenceNotifierProvider"));

std::monostate AbsenceNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

QCoro::Task<> AbsenceNotifier::save(Absence absence)
{
    // Read anew for each write, so a change of store between two writes is followed, and held here
    // until the write is done.
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->saveAbsence(std::move(absence));
}

QCoro::Task<> AbsenceNotifier::remove(QString id)
{
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->deleteAbsence(std::move(id));
}

QCoro::Task<> AbsenceNotifier::saveChanged(Absence before, Absence after)
{
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->updateAbsence(std::move(before), std::move(after));
}

QCoro::Task<> AbsenceNotifier::removeAsShown(Absence before)
{
    const auto repository = container_->read(staffRepositoryProvider);
    co_await repository->deleteAbsenceAsRead(std::move(before));
}

const state::StreamProvider<QList<Absence>> weekAbsencesProvider(
    QStringLiteral("weekAbsencesProvider"), [](state::Ref& ref, state::Emitter<QList<Absence>> sink) {
        const QDateTime monday = ref.watch(weekStartProvider);
        // Watched, so signing in or out runs this again; with no store an empty list is sent and
        // no listener is opened.
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        // Both ends are days of the week: Monday the 3rd plus 6 gives Sunday the 9th.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchAbsences(monday,
            CalendarDays::addDays(monday, 6),
            readableInto(sink, QStringLiteral("absence"), QStringLiteral("absences-read")), errorInto(sink)));
        // Without this the listener of an earlier week or store would go on after the provider has
        // been run again.
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<QHash<QString, QList<Absence>>> absencesByDayProvider(
    QStringLiteral("absencesByDayProvider"), [](state::Ref& ref) {
        QHash<QString, QList<Absence>> byEmployee;
        const state::AsyncValue<QList<Absence>> week = ref.watch(weekAbsencesProvider);
        if (!week.hasValue())
            return byEmployee;
        for (const Absence& absence : *week.value()) {
            if (absence.status != AbsenceStatus::declined)
                byEmployee[absence.employeeId].append(absence);
        }
        return byEmployee;
    });

} // namespace ravelin
