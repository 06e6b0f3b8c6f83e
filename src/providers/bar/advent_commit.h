#pragma once

#include "models/pricing/advent_set.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Takes a gift set's spirit off stock without recording a sale. Shop bottles leave as
// one zero-value online-store order tagged "advent" (one bottle per line, completed
// as paid at a 100 % discount and fulfilled from the shop), bar shots as one plain
// adjustment at the bar (the shots per bar line are the sets built, at least 1), and
// the set becomes committed with the costing it had. One device commits a set at a
// time, and each step the online store has done is recorded on the set, so a commit
// that failed part way resumes after its last finished step instead of taking the
// stock off twice.
struct AdventCommitPlan {
    static inline const QString kTag = QStringLiteral("advent");

    qsizetype shopLines = 0;
    qsizetype barLines = 0;
    AdventCosting costing;
    // Per line title, the names of the other draft sets that hold the same variant;
    // in the set's order, a later line of the same title replacing the entry.
    QList<QPair<QString, QStringList>> alsoUsedElsewhere;

    bool anyEstimated() const { return costing.estimatedLineCount > 0; }
};

inline const QString kAdventNotConnectedMessage = QStringLiteral("Not connected to Shopify — cannot commit.");

// What the confirmation shows, from the live costing read once and the other sets.
AdventCommitPlan planAdventCommit(state::ProviderContainer& container, const AdventSet& set);

// "Advent set: " and the set's name: the name of the order, and the start of the bar
// adjustment's reference.
QString adventCommitName(const AdventSet& set);

// Commits the set as shown with the costing of its plan and gives the message of what
// moved ("3 bottles off shop stock · 1 bar line adjusted"). Refused before anything
// moves without an online-store client, with bar lines but no bar location, or with
// bar lines that have no inventory item (naming them). Does nothing for a committed
// set or one without lines (an empty message).
QCoro::Task<QString> commitAdventSetToStock(state::ProviderContainer& container, AdventSet set, AdventCosting costing);

} // namespace ravelin
