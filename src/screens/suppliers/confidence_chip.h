#pragma once

#include "models/suppliers/suggestion_cache_entry.h"

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace ravelin::suppliers {

// How sure a match is, as its chip reads: "High" (green), "Medium" (orange) or "Low"
// (grey), drawn small and semi-bold on a rounded pill of its colour at 12 %.
QString confidenceLabel(MatchConfidence confidence);
QSize confidenceChipSize(MatchConfidence confidence, const QFont& font);
// Draws the chip at the right end of the rectangle, centred in its height.
void paintConfidenceChip(QPainter* painter, const QRect& within, MatchConfidence confidence, const QPalette& palette);

} // namespace ravelin::suppliers
