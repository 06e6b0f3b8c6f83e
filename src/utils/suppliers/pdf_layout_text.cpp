/*
 * Sets words with boxes out as plain text whose character positions follow the printed page. The
 * caller takes a column width from layoutColumnWidth and hands it to layoutPageTexts, which finds
 * one left edge for all the pages, groups each page's words into lines by height and has lineText
 * pad each line with blanks. Words that fail isPlaced count neither towards the width nor in the
 * text. Nothing is kept between calls.
 */
#include "utils/suppliers/pdf_layout_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ravelin {

namespace {

// How far right of the line's end a word may be placed: a page is never wider, and a
// damaged box cannot make a line of millions of blanks.
constexpr qsizetype kMostColumnsAhead = 400;

// A gap narrower than this share of a column is no blank at all: one word set in two
// runs of type.
constexpr double kTouching = 0.15;

// A NaN coordinate would break the ordering the sorts rely on, and an infinite one cannot be
// rounded to a column.
bool isPlaced(const PlacedWord& word)
{
    const QRectF& b = word.box;
    return !word.text.isEmpty() && std::isfinite(b.left()) && std::isfinite(b.top()) && std::isfinite(b.width())
        && std::isfinite(b.height());
}

// Reorders the caller's vector from left to right, so the grouping by height must be finished
// before this runs.
QString lineText(std::vector<const PlacedWord*>& words, double left, double columnWidth)
{
    std::sort(words.begin(), words.end(),
        [](const PlacedWord* a, const PlacedWord* b) { return a->box.left() < b->box.left(); });
    QString text;
    double previousRight = 0;
    const bool columns = columnWidth > 0;
    for (const PlacedWord* word : words) {
        const qsizetype end = text.size();
        qsizetype column = end;
        if (end > 0) {
            const double gap = word->box.left() - previousRight;
            // Without a column width there is nothing to measure a gap against, so each word gets
            // one blank before it.
            if (!columns || gap >= kTouching * columnWidth)
                column = end + 1;
            if (columns && gap >= columnWidth) {
                const double at = (word->box.left() - left) / columnWidth;
                // Capped before rounding, since llround has no defined result for a value too
                // large. With columns of 5 points and a left edge of 0, a word at 100 after 8
                // characters ending at 40 goes to column 20, behind 12 blanks.
                const double most = double(end + kMostColumnsAhead);
                column = std::max(end + 2, qsizetype(std::llround(at < most ? at : most)));
            }
        } else if (columns) {
            const double at = (word->box.left() - left) / columnWidth;
            column = qsizetype(std::llround(at < kMostColumnsAhead ? at : kMostColumnsAhead));
        }
        if (column > end)
            text.append(QString(column - end, u' '));
        QString piece = word->text;
        piece.replace(u'\n', u' ').replace(u'\r', u' ');
        text.append(piece);
        // A short word may lie within the span of a wider one before it, so the furthest right
        // edge counts, not the last.
        previousRight = std::max(previousRight, word->box.right());
    }
    return text;
}

} // namespace

double layoutColumnWidth(const QList<QList<PlacedWord>>& pages)
{
    std::vector<double> widths;
    for (const QList<PlacedWord>& page : pages) {
        for (const PlacedWord& word : page) {
            if (isPlaced(word) && word.box.width() > 0)
                widths.push_back(word.box.width() / double(word.text.size()));
        }
    }
    if (widths.empty())
        return 0;
    // With an even count this is the upper of the two middle values: the third smallest of four.
    const auto middle = widths.begin() + qsizetype(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    return *middle;
}

QStringList layoutPageTexts(const QList<QList<PlacedWord>>& pages, double columnWidth)
{
    double left = 0;
    bool any = false;
    for (const QList<PlacedWord>& page : pages) {
        for (const PlacedWord& word : page) {
            if (isPlaced(word)) {
                // One left edge for all the pages keeps a table's columns aligned from page to
                // page.
                left = any ? std::min(left, word.box.left()) : word.box.left();
                any = true;
            }
        }
    }
    QStringList texts;
    for (const QList<PlacedWord>& page : pages) {
        std::vector<const PlacedWord*> words;
        for (const PlacedWord& word : page) {
            if (isPlaced(word))
                words.push_back(&word);
        }
        std::stable_sort(words.begin(), words.end(),
            [](const PlacedWord* a, const PlacedWord* b) { return a->box.center().y() < b->box.center().y(); });
        std::vector<std::vector<const PlacedWord*>> lines;
        for (const PlacedWord* word : words) {
            if (!lines.empty()) {
                const PlacedWord* first = lines.back().front();
                // Heights of 10 and 8 allow middles 4 points apart. Measuring from the line's
                // first word, not its latest, keeps a slanting row from drifting into the next
                // line.
                const double tolerance = 0.5 * std::min(first->box.height(), word->box.height());
                if (std::abs(word->box.center().y() - first->box.center().y()) <= tolerance) {
                    lines.back().push_back(word);
                    continue;
                }
            }
            lines.push_back({word});
        }
        QStringList lineTexts;
        for (std::vector<const PlacedWord*>& line : lines)
            lineTexts.append(lineText(line, left, columnWidth));
        // A page without placed words still adds an empty text, so texts and pages share their
        // indexes.
        texts.append(lineTexts.join(u'\n'));
    }
    return texts;
}

} // namespace ravelin
