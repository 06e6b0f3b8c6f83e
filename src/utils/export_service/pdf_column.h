#pragma once

#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_table.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPaintDevice;
class QPainter;

namespace ravelin {

namespace pdf_layout {
class LaidText;
struct LaidCells;
} // namespace pdf_layout

// The border drawn round a group or a cell: its line (none at 0), colour and corner
// radius, the space between it and the content, the fill behind the content, and a
// bar down the inside of its left edge (none at 0).
struct PdfFrame {
    double lineWidth = 1;
    QColor colour = Qt::black;
    double radius = 0;
    PdfInsets padding;
    QColor fill = Qt::transparent;
    double barWidth = 0;
    QColor barColour = Qt::transparent;
};

// One cell of a line of cells: its text, face and colour, the gap before it, a frame
// round it (a status pill), a fixed width (0: as wide as its text and frame), and
// whether it, rather than the first cell, takes the line's free width.
struct PdfCell {
    QString text;
    QFont font;
    QColor colour = Qt::black;
    double gapBefore = 0;
    std::optional<PdfFrame> frame;
    double width = 0;
    bool takesRest = false;
};

// A column set beside others: its share of the width the natural ones leave, or at 0
// as wide as its widest line.
struct PdfBeside;

// One column of blocks set from the top, each stretched to the column's width and as
// tall as its content: text, space, rules, lines of cells, QR codes, and groups of
// blocks (framed or not). Small documents (receipts, gift cards) are one such column
// on one page; longer ones flow over pages (PdfDocument), breaking between blocks,
// moving a group that fits a page whole to the next one, and splitting a group or a
// text taller than a page between its blocks or lines.
class PdfColumn {
public:
    // Text wrapped to the column, each line aligned as asked (left, centre or right).
    void text(QString text, QFont font, Qt::Alignment alignment = Qt::AlignLeft, QColor colour = Qt::black);
    void space(double points);
    // A horizontal rule in a band as high as it is thick.
    void rule(double thickness = 1, QColor colour = Qt::black);
    // A label at the left taking the free width (wrapping when it needs more) and a
    // value at the right after an 8 pt gap, both top-aligned, 2 pt above and below.
    void row(QString label, QString value, QFont font);
    // A line of cells: the first (or the one that `takesRest`) takes the free width,
    // wrapping when it needs more, each other one is as wide as its text or its fixed
    // width, after its gap; `padding` above and below. The cells share their top edge,
    // or with `bottomAligned` their bottom edge.
    void cells(QList<PdfCell> cells, double padding, bool bottomAligned = false);
    // Runs of cells on one line, each as wide as its text: the first run at the left,
    // the last at the right, one between them centred, each centred in the line's
    // height; `padding` above and below.
    void spread(QList<QList<PdfCell>> runs, double padding);
    // Columns side by side, 8 pt apart, top-aligned; never split between pages.
    void beside(QList<PdfBeside> columns);
    // A table (pdf_table.h); on pages it is split between rows, its heading row again
    // at the top of every part.
    void table(PdfTable table);
    // A QR code of the text (error correction level L, the smallest version that holds
    // it), black on a white box with `padding` all round, centred; the symbol is
    // `symbolSize` square. Throws ravelin::Error when the text cannot be encoded.
    void qrCode(const QString& data, double symbolSize, double padding);
    // The blocks of the column as one block, inside the frame when one is given,
    // `width` points wide (0: the column's width) at the side `alignment` gives. On
    // pages it is moved whole to the next page when it fits one; a longer one is
    // split between its blocks, each part framed.
    void group(PdfColumn content, std::optional<PdfFrame> frame = std::nullopt, double width = 0,
        Qt::Alignment alignment = Qt::AlignLeft);

    bool isEmpty() const { return blocks_.isEmpty(); }

    // The width of the column's widest line of text or cells, measured with the
    // device's font metrics; rules, spaces and tables that fill the width count 0.
    double naturalWidth(QPaintDevice* device) const;

    // The column's height at this width, measured with the device's font metrics.
    double height(double width, QPaintDevice* device) const;
    void paint(QPainter& painter, double width) const;
    // The column cut into parts for pages: part i at most `space(i)` high, a space at
    // a break left out. A block that cannot be split and fits no page has a part of
    // its own.
    QList<PdfColumn> paginate(double width, QPaintDevice* device, const std::function<double(int)>& space) const;

private:
    struct TextLines;
    struct CellsLayout;
    struct Text {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        QColor colour;
        // A part of a text split between pages: the lines it starts at and holds.
        int firstLine = 0;
        int lineCount = -1;
        // Its lines, shared by its parts.
        std::shared_ptr<TextLines> lines;
    };
    struct Space {
        double points;
    };
    struct Rule {
        double thickness;
        QColor colour;
    };
    struct Cells {
        QList<PdfCell> cells;
        double padding;
        bool bottomAligned;
        std::shared_ptr<CellsLayout> layout;
    };
    struct QrCode {
        QList<QList<bool>> modules;
        double symbolSize;
        double padding;
    };
    struct Group {
        std::shared_ptr<const PdfColumn> content;
        std::optional<PdfFrame> frame;
        double width = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    struct Spread {
        QList<QList<PdfCell>> runs;
        double padding;
        std::shared_ptr<CellsLayout> layout;
    };
    struct Beside {
        QList<std::shared_ptr<const PdfColumn>> columns;
        QList<double> shares;
    };
    struct TableLayout;
    // A table, or the rows `firstRow` on (`rowCount` of them, all for -1) of one split
    // between pages; its parts share one layout, measured once for the width by the
    // thread that lays the document out.
    struct Table {
        std::shared_ptr<const PdfTable> table;
        std::shared_ptr<TableLayout> layout;
        qsizetype firstRow = 0;
        qsizetype rowCount = -1;
    };
    using Block = std::variant<Text, Space, Rule, Cells, QrCode, Group, Spread, Beside, Table>;
    struct Split;

    static double blockHeight(const Block& block, double width, QPaintDevice* device);
    static void paintBlock(QPainter& painter, const Block& block, const QRectF& area);
    // What of the block fits in `room`, and the rest; no head when nothing does.
    static Split split(const Block& block, double room, double width, QPaintDevice* device);
    // Each text, line of cells and table is laid out once for the width it is set at,
    // however often it is measured, split and painted.
    static const pdf_layout::LaidText& textLines(const Text& text, double width, QPaintDevice* device);
    static const pdf_layout::LaidCells& cellsLayout(const Cells& line, double width, QPaintDevice* device);
    static const std::vector<pdf_layout::LaidCells>& spreadLayout(const Spread& spread, QPaintDevice* device);
    static const TableLayout& tableLayout(const Table& table, double width, QPaintDevice* device);
    static void paintTable(QPainter& painter, const Table& table, const QRectF& area);

    QList<Block> blocks_;
};

struct PdfBeside {
    PdfColumn column;
    double share = 1;
};

} // namespace ravelin
