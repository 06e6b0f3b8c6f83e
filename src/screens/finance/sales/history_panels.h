#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QBrush;
class QLabel;
class QPainter;
class QPen;
class QRectF;
class QWidget;

// The small panels and labels the sales history screen's tabs and sections share.
namespace ravelin::sales {

// Colours of the history's figures.
inline const QColor kHistoryGreen(0x38, 0x8E, 0x3C);
inline const QColor kHistoryDarkGreen(0x1B, 0x5E, 0x20);
inline const QColor kHistoryRed(0xD3, 0x2F, 0x2F);
inline const QColor kHistoryDarkRed(0xB7, 0x1C, 0x1C);
inline const QColor kHistoryAmber(0xFF, 0x8F, 0x00);
inline const QColor kHistoryOrange(0xEF, 0x6C, 0x00);
inline const QColor kHistoryBlue(0x19, 0x76, 0xD2);

// A full-width rounded box with an icon and the text in small type: information on a
// faint neutral tint, or a warning on a faint error tint.
QWidget* historyNote(const QString& text, bool warning, QWidget* parent);
// A spinner with the text below it, centred.
QWidget* historyLoading(const QString& text, QWidget* parent);
// The text centred with a wide margin.
QWidget* historyEmpty(const QString& text, QWidget* parent);
// A large red error icon, the text and a "Retry" button running the action.
QWidget* historyErrorPane(const QString& text, std::function<void()> retry, QWidget* parent);
// The text as a small bold heading.
QLabel* historySubHeading(const QString& text, QWidget* parent);

// Plain-text labels: in a colour, semi-bold, muted, small.
QLabel* historyLabel(const QString& text, QWidget* parent);
QLabel* historyMuted(const QString& text, QWidget* parent, bool small = true);
QLabel* historySmall(const QString& text, QWidget* parent);
void historyTint(QLabel* label, const QColor& colour);
void historySemiBold(QLabel* label);
// Right-aligned on one line, for a column of figures.
QLabel* historyFigure(const QString& text, QWidget* parent);
// The label kept on one line: a figure or a short heading, sized once, never asked its
// height for each width the layout tries.
QLabel* historyOneLine(QLabel* label);

// A chart's bar with its two top corners rounded, the radius no more than its height;
// nothing for a bar of no height.
void paintTopRoundedBar(QPainter& painter, const QRectF& bar, qreal radius, const QBrush& fill, const QPen& border);

// A chart legend's item: a 10-point square in the colour (its opacity kept) and the text.
QWidget* historySwatch(const QColor& colour, const QString& text, QWidget* parent);

// The "muted" colour of the palette's text.
QColor historyMutedColour(const QWidget* widget);

} // namespace ravelin::sales
