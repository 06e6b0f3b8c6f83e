#pragma once

#include "models/people/time_entry.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The one place that clocks staff in and out and sets a day's hours by hand. It holds
// no state: everything is in the store, which every device shares, and each change is
// one batch written only while what it was worked out from is as read, so that two
// devices acting on one person at once never open two entries, lose a clock-out or
// count a day twice. A failure reaches the caller; after one that may have lost the
// store's answer, the store is read (with pauses) for the change before it is reported.
class StaffHoursNotifier : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    // Reads and writes again at most this many times while other devices keep moving
    // the same person's clock or day.
    static constexpr int kTries = 5;

    std::monostate build(state::Ref& ref) override;

    // Opens an entry for today at the time now, recorded by the name given, unless the
    // person is on the clock already: then the open entry (another device's, when it
    // clocked them in at the same moment) is returned and nothing is written.
    QCoro::Task<TimeEntry> clockIn(QString employeeId, std::optional<QString> recorder);
    // Closes the person's open entry at the time now (a recorder of none keeps the
    // entry's own) and returns it; none, writing nothing, when they are not on the clock.
    // When another device closed it at the same moment, that closed entry is returned.
    QCoro::Task<std::optional<TimeEntry>> clockOut(QString employeeId, std::optional<QString> recorder);
    // Makes the person's closed entries of the day add up to the hours (to the nearest
    // minute, halves away from zero), read from the store: the first is kept with the
    // new minutes (what the clock measured kept as its original minutes) and the others
    // deleted, or a manual entry is made; 0 or less clears the day. Entries still on the
    // clock are left alone. Recorded by the staff user selected now.
    QCoro::Task<> setDayHours(QDateTime day, QString employeeId, double hours);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<StaffHoursNotifier> staffHoursProvider;

} // namespace ravelin
