#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Makes the shared lists and settings the areas registered for it load again from the
// store (see FullSyncLists): each is discarded in the order of the areas' registration
// and starts again from its empty or default value; a list something listens to reloads
// at once, any other one when it is next read. Returns at once; each reload reports its
// own failure.
void syncAllFirestoreData(state::ProviderContainer& container);

// What a whole sync did, in one line for the user.
struct FullSyncOutcome {
    QString message;
    bool ok = true;
};

// The side navigation's "Sync all data": the lists reload (syncAllFirestoreData), then
// the areas' steps run one after another. Done: "Synced: " and each step's count (if it
// gives one) and the lists', such as "Synced: 42 products, 18 shared lists."; a step that failed
// gives its error instead (the others still run).
QCoro::Task<FullSyncOutcome> syncAllData(state::ProviderContainer& container);

} // namespace ravelin
