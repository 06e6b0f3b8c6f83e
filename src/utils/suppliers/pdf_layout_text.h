#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// The text of PDF pages laid out as they are printed: each word on the line of its
// height on the page and at the character column its left edge stands at, so that a
// table's columns start at the same character position on every line, as fixed
// columns are cut.
namespace ravelin {

// A word of a page with its box in points from the page's top left.
struct PlacedWord {
    QString text;
    QRectF box;

    bool operator==(const PlacedWord&) const = default;
};

// The width of one character column for the pages' words: the median of their average
// character widths. 0 when there are no words.
double layoutColumnWidth(const QList<QList<PlacedWord>>& pages);

// Each page's text, its lines from top to bottom joined by "\n". Words whose vertical
// middles lie within half a word's height of the line's first word share its line.
// Columns count from the leftmost word of all the pages, one per `columnWidth` points;
// a word follows the one before it after a single blank when the gap between them is
// less than a column (words of one phrase), else at its own column, at least two
// blanks after the word before.
QStringList layoutPageTexts(const QList<QList<PlacedWord>>& pages, double columnWidth);

} // namespace ravelin
