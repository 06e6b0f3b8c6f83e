#pragma once

#include "models/people/roster_shift.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shifts of the week shown (weekStartProvider), Monday to Sunday, live; empty while
// no store is signed in.
extern const state::StreamProvider<QList<RosterShift>> weekRosterShiftsProvider;
// The week's rostered minutes by cell (staff_week::cellKey); empty while the week loads
// or failed.
extern const state::Provider<QHash<QString, int>> weekRosteredByCellProvider;

// The rota's writes, through the repository of the current store; the screens see each
// change through the live list. Failures reach the caller.
class RosterNotifier : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    std::monostate build(state::Ref& ref) override;

    QCoro::Task<> saveShift(RosterShift shift);
    QCoro::Task<> deleteShift(QString id);
    // Replaces the week holding the date with copies of the week before's shifts of the
    // employees still active, and gives their number; 0, leaving the week untouched,
    // when the week before has none. The week's shifts are deleted and the copies
    // written in one batch, so a failure leaves the week as it was. Each copy's id comes
    // from its source shift and the week, so two devices copying at once, or one copying
    // twice, write each copy once.
    QCoro::Task<int> copyPreviousWeek(QDateTime inTargetWeek);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<RosterNotifier> rosterProvider;

} // namespace ravelin
