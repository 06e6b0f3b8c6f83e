#pragma once

#include "utils/export_service/page_formats.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

#include <variant>

class QPaintDevice;
class QPainter;

namespace ravelin {

// One column of blocks set from the top, each stretched to the column's width and as
// tall as its content: text, space, rules, label-and-value rows and QR codes. Small
// documents (receipts, gift cards) are one such column.
class PdfColumn {
public:
    // Text wrapped to the column, each line aligned as asked (left, centre or right).
    void text(QString text, QFont font, Qt::Alignment alignment = Qt::AlignLeft);
    void space(double points);
    // A horizontal rule in a band as high as it is thick.
    void rule(double thickness = 1);
    // A label at the left taking the free width (wrapping when it needs more) and a
    // value at the right after an 8 pt gap, both top-aligned, 2 pt above and below.
    void row(QString label, QString value, QFont font);
    // A QR code of the text (error correction level L, the smallest version that holds
    // it), black on a white box with `padding` all round, centred; the symbol is
    // `symbolSize` square. Throws ravelin::Error when the text cannot be encoded.
    void qrCode(const QString& data, double symbolSize, double padding);

    // The column's height at this width, measured with the device's font metrics.
    double height(double width, QPaintDevice* device) const;
    void paint(QPainter& painter, double width) const;

    // The column as a one-page PDF. An unbounded format gets a page as tall as the
    // content and the margins; a column width of 0 fills the width between the
    // margins, another width is centred at the top.
    QByteArray singlePagePdf(const PageFormat& format, const QMarginsF& margins, double columnWidth = 0) const;

private:
    struct Text {
        QString text;
        QFont font;
        Qt::Alignment alignment;
    };
    struct Space {
        double points;
    };
    struct Rule {
        double thickness;
    };
    struct Row {
        QString label;
        QString value;
        QFont font;
    };
    struct QrCode {
        QList<QList<bool>> modules;
        double symbolSize;
        double padding;
    };
    using Block = std::variant<Text, Space, Rule, Row, QrCode>;

    static double blockHeight(const Block& block, double width, QPaintDevice* device);
    static void paintBlock(QPainter& painter, const Block& block, const QRectF& area);

    QList<Block> blocks_;
};

} // namespace ravelin
