#pragma once

#include "utils/export_service/page_formats.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QPaintDevice;
class QPainter;

namespace ravelin {

// One cell of a line of cells: its text, face and colour, and the gap before it.
struct PdfCell {
    QString text;
    QFont font;
    QColor colour = Qt::black;
    double gapBefore = 0;
};

// The border drawn round a group: its line, colour and corner radius, and the space
// between it and the content.
struct PdfFrame {
    double lineWidth = 1;
    QColor colour = Qt::black;
    double radius = 0;
    double padding = 0;
};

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
    // A line of cells: the first takes the free width (wrapping when it needs more),
    // each further one is as wide as its text, after its gap; `padding` above and
    // below. The cells share their top edge, or with `bottomAligned` their bottom edge.
    void cells(QList<PdfCell> cells, double padding, bool bottomAligned = false);
    // A QR code of the text (error correction level L, the smallest version that holds
    // it), black on a white box with `padding` all round, centred; the symbol is
    // `symbolSize` square. Throws ravelin::Error when the text cannot be encoded.
    void qrCode(const QString& data, double symbolSize, double padding);
    // The blocks of the column as one block, inside the frame when one is given. On
    // pages it is moved whole to the next page when it fits one; a longer one is
    // split between its blocks, each part framed.
    void group(PdfColumn content, std::optional<PdfFrame> frame = std::nullopt);

    bool isEmpty() const { return blocks_.isEmpty(); }

    // The column's height at this width, measured with the device's font metrics.
    double height(double width, QPaintDevice* device) const;
    void paint(QPainter& painter, double width) const;
    // The column cut into parts for pages: part i at most `space(i)` high, a space at
    // a break left out. A block that cannot be split and fits no page has a part of
    // its own.
    QList<PdfColumn> paginate(double width, QPaintDevice* device, const std::function<double(int)>& space) const;

    // The column as a one-page PDF. An unbounded format gets a page as tall as the
    // content and the margins; a column width of 0 fills the width between the
    // margins, another width is centred at the top.
    QByteArray singlePagePdf(const PageFormat& format, const QMarginsF& margins, double columnWidth = 0) const;

private:
    struct Text {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        QColor colour;
        // A part of a text split between pages: the lines it starts at and holds.
        int firstLine = 0;
        int lineCount = -1;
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
    };
    struct QrCode {
        QList<QList<bool>> modules;
        double symbolSize;
        double padding;
    };
    struct Group {
        std::shared_ptr<const PdfColumn> content;
        std::optional<PdfFrame> frame;
    };
    using Block = std::variant<Text, Space, Rule, Cells, QrCode, Group>;
    struct Split;

    static double blockHeight(const Block& block, double width, QPaintDevice* device);
    static void paintBlock(QPainter& painter, const Block& block, const QRectF& area);
    // What of the block fits in `room`, and the rest; no head when nothing does.
    static Split split(const Block& block, double room, double width, QPaintDevice* device);

    QList<Block> blocks_;
};

} // namespace ravelin
