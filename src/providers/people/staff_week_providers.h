#pragma once

#include "models/people/time_entry.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// The Monday being looked at, shared by the hours, the rota and the week's absences, so
// that moving the week on one of their screens moves it on the others. It starts at
// the Monday of the moment it is first read and is kept in memory only.
class WeekStartNotifier : public state::Notifier<QDateTime> {
    Q_OBJECT
public:
    QDateTime build(state::Ref& ref) override;
    // Shows the week holding the day: its Monday at local midnight.
    void set(const QDateTime& day);
};

extern const state::NotifierProvider<WeekStartNotifier> weekStartProvider;

// The time entries of the week shown, Monday to Sunday, live; empty while no store is
// signed in.
extern const state::StreamProvider<QList<TimeEntry>> weekTimeEntriesProvider;
// Everyone's open entries, whatever their date, live; empty while no store is signed in.
extern const state::StreamProvider<QList<TimeEntry>> openTimeEntriesProvider;
// The week's worked minutes by cell (staff_week::cellKey); empty while the week loads or
// failed.
extern const state::Provider<QHash<QString, int>> weekMinutesByCellProvider;

} // namespace ravelin
