#pragma once

#include "models/online_store/catalogue_updates.h"
#include "models/stock/suggested_item.h"

#include <QList>

namespace ravelin::restock {

// A line's levels count as changed when the product stored no normal maximum or an
// edited level differs from its original.
bool levelsChanged(const SuggestedItem& line);
// The records "Save max levels" writes: one per product with a changed line, from its
// last line edited here, else its last changed line, in list order (two records for one
// product would send two values for one metafield), in the order the products first
// appear. No `validated`.
QList<StockLevelUpdate> maxLevelsToSave(const QList<SuggestedItem>& lines);
// The records written without asking when the picking list opens: one per product,
// from its last line that changed, or whose product lacks a stored level (selected or
// not). A line unchanged on this device writes nothing, so a catalogue refreshed since
// another device's edit does not have this device's old values written over it.
QList<StockLevelUpdate> levelsToWriteBack(const QList<SuggestedItem>& lines);
// After a save: every line of a saved product takes the levels written for it, as its
// originals and its edits, and no longer counts the normal maximum as missing, so an
// untouched size of the product never counts as changed.
void markLevelsSaved(QList<SuggestedItem>& lines, const QList<StockLevelUpdate>& saved);

} // namespace ravelin::restock
