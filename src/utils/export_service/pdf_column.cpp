#include "utils/export_service/pdf_column.h"

#include "platform/error.h"
#include "utils/qr_modules.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <cmath>

namespace ravelin {

namespace {

constexpr double kRowGap = 8;
constexpr double kRowPadding = 2;

// The text laid out in lines at most `width` wide on the device; gives its height.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Each line of the text is its own paragraph, so a centred address centres every line.
QStringList paragraphs(const QString& text) { return text.split(u'\n'); }

double textHeight(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    double height = 0;
    for (const QString& paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, device);
        height += layOut(layout, width);
    }
    return height;
}

void paintText(QPainter& painter, const QString& text, const QFont& font, Qt::Alignment alignment,
               const QRectF& area)
{
    double y = area.top();
    for (const QString& paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, painter.device());
        const double height = layOut(layout, area.width());
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double free = area.width() - line.naturalTextWidth();
            const double x = alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
            line.draw(&painter, QPointF(area.left() + x, y));
        }
        y += height;
    }
}

double valueWidth(const QString& value, const QFont& font, QPaintDevice* device)
{
    return QFontMetricsF(font, device).horizontalAdvance(value);
}

} // namespace

void PdfColumn::text(QString text, QFont font, Qt::Alignment alignment)
{
    blocks_.append(Text{std::move(text), std::move(font), alignment});
}

void PdfColumn::space(double points) { blocks_.append(Space{points}); }

void PdfColumn::rule(double thickness) { blocks_.append(Rule{thickness}); }

void PdfColumn::row(QString label, QString value, QFont font)
{
    blocks_.append(Row{std::move(label), std::move(value), std::move(font)});
}

void PdfColumn::qrCode(const QString& data, double symbolSize, double padding)
{
    blocks_.append(QrCode{qrModules(data, QrErrorCorrection::low), symbolSize, padding});
}

double PdfColumn::blockHeight(const Block& block, double width, QPaintDevice* device)
{
    if (const auto* text = std::get_if<Text>(&block))
        return textHeight(text->text, text->font, width, device);
    if (const auto* space = std::get_if<Space>(&block))
        return space->points;
    if (const auto* rule = std::get_if<Rule>(&block))
        return rule->thickness;
    if (const auto* row = std::get_if<Row>(&block)) {
        const double value = valueWidth(row->value, row->font, device);
        const double label = textHeight(row->label, row->font, std::max(1.0, width - value - kRowGap), device);
        return std::max(label, QFontMetricsF(row->font, device).height()) + 2 * kRowPadding;
    }
    const auto& qr = std::get<QrCode>(block);
    return qr.symbolSize + 2 * qr.padding;
}

void PdfColumn::paintBlock(QPainter& painter, const Block& block, const QRectF& area)
{
    if (const auto* text = std::get_if<Text>(&block)) {
        paintText(painter, text->text, text->font, text->alignment, area);
    } else if (std::holds_alternative<Rule>(block)) {
        painter.fillRect(area, Qt::black);
    } else if (const auto* row = std::get_if<Row>(&block)) {
        const double value = valueWidth(row->value, row->font, painter.device());
        const QRectF inner = area.adjusted(0, kRowPadding, 0, -kRowPadding);
        paintText(painter, row->label, row->font, Qt::AlignLeft,
                  QRectF(inner.left(), inner.top(), std::max(1.0, inner.width() - value - kRowGap), inner.height()));
        paintText(painter, row->value, row->font, Qt::AlignRight,
                  QRectF(inner.right() - value, inner.top(), value, inner.height()));
    } else if (const auto* qr = std::get_if<QrCode>(&block)) {
        const double box = qr->symbolSize + 2 * qr->padding;
        const QRectF white(area.left() + (area.width() - box) / 2, area.top(), box, box);
        painter.fillRect(white, Qt::white);
        const double module = qr->symbolSize / qr->modules.size();
        // One path for every dark module, so no seam shows between neighbours.
        QPainterPath dark;
        dark.setFillRule(Qt::WindingFill);
        for (qsizetype y = 0; y < qr->modules.size(); ++y)
            for (qsizetype x = 0; x < qr->modules[y].size(); ++x)
                if (qr->modules[y][x])
                    dark.addRect(white.left() + qr->padding + x * module, white.top() + qr->padding + y * module,
                                 module, module);
        painter.fillPath(dark, Qt::black);
    }
}

double PdfColumn::height(double width, QPaintDevice* device) const
{
    double height = 0;
    for (const Block& block : blocks_)
        height += blockHeight(block, width, device);
    return height;
}

void PdfColumn::paint(QPainter& painter, double width) const
{
    double y = 0;
    for (const Block& block : blocks_) {
        const double height = blockHeight(block, width, painter.device());
        paintBlock(painter, block, QRectF(0, y, width, height));
        y += height;
    }
}

QByteArray PdfColumn::singlePagePdf(const PageFormat& format, const QMarginsF& margins, double columnWidth) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One unit is one point, so every size here is the size on the page.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Ravelin"));
    const double free = format.size.width() - margins.left() - margins.right();
    const double width = columnWidth > 0 ? columnWidth : free;
    QSizeF page = format.size;
    if (format.unbounded())
        page.setHeight(std::ceil(height(width, &writer) + margins.top() + margins.bottom()));
    QPageLayout layout(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Could not start the PDF document."));
    painter.translate(margins.left() + (free - width) / 2, margins.top());
    paint(painter, width);
    painter.end();
    return buffer.data();
}

} // namespace ravelin
