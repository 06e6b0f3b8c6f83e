#pragma once

#include <QColor>

class QPalette;

// The status tones' colours in the palette, for screens that cannot see the tones'
// declaration beside Find Stock's own stock status.
namespace ravelin::suppliers {

QColor goodColour(const QPalette& palette);
QColor badColour(const QPalette& palette);
QColor warningColour(const QPalette& palette);
QColor neutralColour(const QPalette& palette);
// The orange of changes and drafts, the same in every theme.
QColor orangeColour();
// The colour's tint behind a label of it, over the palette's surface.
QColor tintOf(const QPalette& palette, const QColor& colour);

} // namespace ravelin::suppliers
