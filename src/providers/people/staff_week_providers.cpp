/*
 * Holds the week being looked at and feeds it, live, from the staff store. A new Monday makes the
 * week's stream listen again for the new dates, and the minutes per cell are worked out from what
 * that stream last gave. The open entries do not watch the Monday, so moving the week leaves their
 * listener alone.
 */
#include "providers/people/staff_week_providers.h"

#include "providers/device_providers.h"
#include "providers/people/people_repositories.h"
#include "providers/people/staff_lists_p.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_staff_repository.h"
#include "utils/calendar_days.h"
#include "utils/people/staff_week.h"

namespace ravelin {

const state::NotifierProvider<WeekStartNotifier> weekStartProvider(QStringLiteral("weekStartProvider"));

// The clock is read, not watched, so the week shown does not move on by itself when a new one
// begins.
QDateTime WeekStartNotifier::build(state::Ref& ref) { return CalendarDays::mondayOf(ref.read(clockProvider)()); }

void WeekStartNotifier::set(const QDateTime& day) { setState(CalendarDays::mondayOf(day)); }

const state::StreamProvider<QList<TimeEntry>> weekTimeEntriesProvider(
    QStringLiteral("weekTimeEntriesProvider"), [](state::Ref& ref, state::Emitter<QList<TimeEntry>> sink) {
        const QDateTime monday = ref.watch(weekStartProvider);
        // An empty list is sent so that watchers get data instead of waiting for a listener that
        // is not opened.
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        // Monday plus 6 days is the Sunday: a week starting on the 3rd runs to the 9th.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchTimeEntries(monday,
            CalendarDays::addDays(monday, 6),
            readableInto(sink, QStringLiteral("time entry"), QStringLiteral("time-entries-read")), errorInto(sink)));
        // The callback shares ownership of the registration, keeping it alive until it is removed
        // here.
        ref.onDispose([registration] { registration->remove(); });
    });

const state::StreamProvider<QList<TimeEntry>> openTimeEntriesProvider(
    QStringLiteral("openTimeEntriesProvider"), [](state::Ref& ref, state::Emitter<QList<TimeEntry>> sink) {
        if (ref.watch(listenerStoreIdProvider).isEmpty()) {
            sink.data({});
            return;
        }
        const auto repository = ref.watch(staffRepositoryProvider);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchOpenEntries(
            readableInto(sink, QStringLiteral("time entry"), QStringLiteral("time-entries-read")), errorInto(sink)));
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<QHash<QString, int>> weekMinutesByCellProvider(
    QStringLiteral("weekMinutesByCellProvider"), [](state::Ref& ref) {
        const state::AsyncValue<QList<TimeEntry>> week = ref.watch(weekTimeEntriesProvider);
        return week.isData() ? staff_week::minutesByCell(*week.value()) : QHash<QString, int>{};
    });

} // namespace ravelin
