#pragma once

#include "providers/bar/advent_commit.h"

class QDialog;
class QWidget;

namespace ravelin::bar {

// The confirmation of a gift set's commit, accepted by "Commit": what comes off shop
// stock and off the bar (the shots really taken: the sets built, at least 1), that no
// sale is recorded, the sets it builds, whether costs are estimated, and the bottles
// other draft sets also hold. Deletes itself when closed.
QDialog* adventCommitDialog(QWidget* parent, const AdventCommitPlan& plan);

} // namespace ravelin::bar
