#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin {

// Space on each side of a box's content, in points.
struct PdfInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr PdfInsets() = default;
    constexpr PdfInsets(double all) : left(all), top(all), right(all), bottom(all) {}
    constexpr PdfInsets(double horizontal, double vertical)
        : left(horizontal), top(vertical), right(horizontal), bottom(vertical)
    {
    }

    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    bool operator==(const PdfInsets&) const = default;
};

// One column of a table: its heading, how wide it is and how its heading and cells align.
// A fixed column is `size` points wide; a content column is as wide as its widest text;
// share columns split what the fixed and content columns leave by their `size`, and
// byContent columns split it by how wide their widest texts are.
struct PdfTableColumn {
    enum class Sizing { fixed, share, content, byContent };

    QString heading;
    Sizing sizing = Sizing::share;
    double size = 1;
    Qt::Alignment headingAlignment = Qt::AlignHCenter;
    Qt::Alignment alignment = Qt::AlignLeft;

    static PdfTableColumn fixed(QString heading, double points) { return {std::move(heading), Sizing::fixed, points}; }
    static PdfTableColumn share(QString heading, double share = 1) { return {std::move(heading), Sizing::share, share}; }
    static PdfTableColumn content(QString heading) { return {std::move(heading), Sizing::content, 0}; }
    static PdfTableColumn byContent(QString heading) { return {std::move(heading), Sizing::byContent, 0}; }
    PdfTableColumn aligned(Qt::Alignment heading, Qt::Alignment cells) const
    {
        PdfTableColumn column = *this;
        column.headingAlignment = heading;
        column.alignment = cells;
        return column;
    }
};

// How a table looks: its fonts, the space round each cell's text, the lines round
// every cell (none at 0) and the heading row's band (none when transparent).
struct PdfTableStyle {
    QFont headingFont;
    QFont bodyFont;
    PdfInsets padding;
    double border = 0;
    QColor headingFill = Qt::transparent;
};

// A table: a heading row and rows of plain text cells, one per column ("\n" starts a new
// line in a cell), each cell's text centred in its row's height. On pages it is split between rows, its heading row repeated at the
// top of every part. With a share or byContent column it is as wide as the column it is
// in, otherwise as wide as its columns.
struct PdfTable {
    QList<PdfTableColumn> columns;
    QList<QStringList> rows;
    PdfTableStyle style;
};

} // namespace ravelin
