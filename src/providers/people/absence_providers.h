#pragma once

#include "models/people/absence.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Records and removes absences through the repository of the current store; the lists
// follow through their live queries. Failures reach the caller.
class AbsenceNotifier : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    std::monostate build(state::Ref& ref) override;

    // Replaces the absence's document whole: a new absence.
    QCoro::Task<> save(Absence absence);
    QCoro::Task<> remove(QString id);
    // An edit of the absence shown as `before`: only what changed is written, and only
    // while the store still holds it as shown; a change another device made meanwhile
    // refuses the edit (AbsenceChangedError) and stays.
    QCoro::Task<> saveChanged(Absence before, Absence after);
    // Deletes the absence shown as `before`, unless another device changed it meanwhile.
    QCoro::Task<> removeAsShown(Absence before);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<AbsenceNotifier> absenceNotifierProvider;

// The absences that overlap the week shown (weekStartProvider), live; empty while no
// store is signed in.
extern const state::StreamProvider<QList<Absence>> weekAbsencesProvider;
// The week's absences that are not declined, by employee, in the order received; empty
// until a list has arrived.
extern const state::Provider<QHash<QString, QList<Absence>>> absencesByDayProvider;

} // namespace ravelin
