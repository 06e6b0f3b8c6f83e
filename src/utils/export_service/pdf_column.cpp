#include "utils/export_service/pdf_column.h"

#include "platform/error.h"
#include "utils/export_service/pdf_document.h"
#include "utils/qr_modules.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <numeric>

namespace ravelin {

namespace {

constexpr double kRowGap = 8;
constexpr double kRowPadding = 2;
// Measured heights are sums of fractions; a block this much too tall still fits.
constexpr double kFitTolerance = 0.01;

// The text laid out in lines at most `width` wide on the device.
void layOut(QTextLayout& layout, double width)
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
}

// Each line of the text is its own paragraph, so a centred address centres every line.
QStringList paragraphs(const QString& text) { return text.split(u'\n'); }

// The height of each line of the text at the width, paragraph after paragraph.
QList<double> lineHeights(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    QList<double> heights;
    for (const QString& paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, device);
        layOut(layout, width);
        for (int i = 0; i < layout.lineCount(); ++i)
            heights.append(layout.lineAt(i).height());
    }
    return heights;
}

// The lines from `first` on, `count` of them (all for -1).
double heightOfLines(const QList<double>& heights, int first, int count)
{
    const qsizetype end = count < 0 ? heights.size() : std::min<qsizetype>(heights.size(), first + count);
    double height = 0;
    for (qsizetype i = first; i < end; ++i)
        height += heights[i];
    return height;
}

double textHeight(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    return heightOfLines(lineHeights(text, font, width, device), 0, -1);
}

// Draws the lines of the text from `first` on (`count` of them, all for -1) from the
// top of the area.
void paintText(QPainter& painter, const QString& text, const QFont& font, Qt::Alignment alignment, const QColor& colour,
    const QRectF& area, int first = 0, int count = -1)
{
    painter.save();
    painter.setPen(colour);
    double y = area.top();
    int index = 0;
    for (const QString& paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, painter.device());
        layOut(layout, area.width());
        for (int i = 0; i < layout.lineCount(); ++i, ++index) {
            if (index < first || (count >= 0 && index >= first + count))
                continue;
            const QTextLine line = layout.lineAt(i);
            const double free = area.width() - line.naturalTextWidth();
            const double x = alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
            line.draw(&painter, QPointF(area.left() + x, y - line.y()));
            y += line.height();
        }
    }
    painter.restore();
}

double naturalWidth(const QString& text, const QFont& font, QPaintDevice* device)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

// The width the first cell of a line takes: what the others and their gaps leave.
double firstCellWidth(const QList<PdfCell>& cells, double width, QPaintDevice* device)
{
    double others = 0;
    for (qsizetype i = 1; i < cells.size(); ++i)
        others += cells[i].gapBefore + naturalWidth(cells[i].text, cells[i].font, device);
    return std::max(1.0, width - others);
}

double cellHeight(const PdfCell& cell, double width, QPaintDevice* device)
{
    return std::max(textHeight(cell.text, cell.font, width, device), QFontMetricsF(cell.font, device).height());
}

double frameInset(const std::optional<PdfFrame>& frame) { return frame ? frame->lineWidth + frame->padding : 0; }

} // namespace

struct PdfColumn::Split {
    std::optional<Block> head;
    std::optional<Block> tail;
};

void PdfColumn::text(QString text, QFont font, Qt::Alignment alignment, QColor colour)
{
    blocks_.append(Text{std::move(text), std::move(font), alignment, std::move(colour)});
}

void PdfColumn::space(double points) { blocks_.append(Space{points}); }

void PdfColumn::rule(double thickness, QColor colour) { blocks_.append(Rule{thickness, std::move(colour)}); }

void PdfColumn::row(QString label, QString value, QFont font)
{
    cells({PdfCell{std::move(label), font}, PdfCell{std::move(value), font, Qt::black, kRowGap}}, kRowPadding);
}

void PdfColumn::cells(QList<PdfCell> cells, double padding, bool bottomAligned)
{
    blocks_.append(Cells{std::move(cells), padding, bottomAligned});
}

void PdfColumn::qrCode(const QString& data, double symbolSize, double padding)
{
    blocks_.append(QrCode{qrModules(data, QrErrorCorrection::low), symbolSize, padding});
}

void PdfColumn::group(PdfColumn content, std::optional<PdfFrame> frame)
{
    blocks_.append(Group{std::make_shared<const PdfColumn>(std::move(content)), frame});
}

double PdfColumn::blockHeight(const Block& block, double width, QPaintDevice* device)
{
    if (const auto* text = std::get_if<Text>(&block))
        return heightOfLines(lineHeights(text->text, text->font, width, device), text->firstLine, text->lineCount);
    if (const auto* space = std::get_if<Space>(&block))
        return space->points;
    if (const auto* rule = std::get_if<Rule>(&block))
        return rule->thickness;
    if (const auto* line = std::get_if<Cells>(&block)) {
        double height = 0;
        for (qsizetype i = 0; i < line->cells.size(); ++i) {
            const double cellWidth =
                i == 0 ? firstCellWidth(line->cells, width, device) : naturalWidth(line->cells[i].text, line->cells[i].font, device);
            height = std::max(height, cellHeight(line->cells[i], cellWidth, device));
        }
        return height + 2 * line->padding;
    }
    if (const auto* group = std::get_if<Group>(&block)) {
        const double inset = frameInset(group->frame);
        return group->content->height(std::max(1.0, width - 2 * inset), device) + 2 * inset;
    }
    const auto& qr = std::get<QrCode>(block);
    return qr.symbolSize + 2 * qr.padding;
}

void PdfColumn::paintBlock(QPainter& painter, const Block& block, const QRectF& area)
{
    if (const auto* text = std::get_if<Text>(&block)) {
        paintText(painter, text->text, text->font, text->alignment, text->colour, area, text->firstLine, text->lineCount);
    } else if (const auto* rule = std::get_if<Rule>(&block)) {
        painter.fillRect(area, rule->colour);
    } else if (const auto* line = std::get_if<Cells>(&block)) {
        const QRectF inner = area.adjusted(0, line->padding, 0, -line->padding);
        QPaintDevice* device = painter.device();
        double x = inner.left();
        for (qsizetype i = 0; i < line->cells.size(); ++i) {
            const PdfCell& cell = line->cells[i];
            x += cell.gapBefore;
            const double width = i == 0 ? firstCellWidth(line->cells, inner.width(), device) : naturalWidth(cell.text, cell.font, device);
            const double height = cellHeight(cell, width, device);
            const double top = line->bottomAligned ? inner.bottom() - height : inner.top();
            paintText(painter, cell.text, cell.font, i == 0 ? Qt::AlignLeft : Qt::AlignRight, cell.colour,
                QRectF(x, top, width, height));
            x += width;
        }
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
    } else if (const auto* group = std::get_if<Group>(&block)) {
        if (group->frame) {
            painter.save();
            const double half = group->frame->lineWidth / 2;
            painter.setPen(QPen(group->frame->colour, group->frame->lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawRoundedRect(area.adjusted(half, half, -half, -half), group->frame->radius, group->frame->radius);
            painter.restore();
        }
        const double inset = frameInset(group->frame);
        painter.save();
        painter.translate(area.left() + inset, area.top() + inset);
        group->content->paint(painter, std::max(1.0, area.width() - 2 * inset));
        painter.restore();
    }
}

PdfColumn::Split PdfColumn::split(const Block& block, double room, double width, QPaintDevice* device)
{
    if (const auto* text = std::get_if<Text>(&block)) {
        const QList<double> heights = lineHeights(text->text, text->font, width, device);
        const int last = text->lineCount < 0 ? int(heights.size()) : std::min(int(heights.size()), text->firstLine + text->lineCount);
        int taken = 0;
        double used = 0;
        while (text->firstLine + taken < last && used + heights[text->firstLine + taken] <= room + kFitTolerance)
            used += heights[text->firstLine + taken++];
        if (taken == 0)
            return {std::nullopt, block};
        Text head = *text;
        head.lineCount = taken;
        Text tail = *text;
        tail.firstLine = text->firstLine + taken;
        tail.lineCount = last - tail.firstLine;
        return {head, tail.lineCount > 0 ? std::optional<Block>(tail) : std::nullopt};
    }
    const auto* group = std::get_if<Group>(&block);
    if (!group)
        return {std::nullopt, block};
    const double inset = frameInset(group->frame);
    const double innerWidth = std::max(1.0, width - 2 * inset);
    const QList<PdfColumn> parts =
        group->content->paginate(innerWidth, device, [&](int part) { return part == 0 ? room - 2 * inset : 1e12; });
    if (parts.isEmpty() || parts.first().height(innerWidth, device) > room - 2 * inset + kFitTolerance)
        return {std::nullopt, block};
    PdfColumn rest;
    for (qsizetype i = 1; i < parts.size(); ++i)
        rest.blocks_ += parts[i].blocks_;
    const Group head{std::make_shared<const PdfColumn>(parts.first()), group->frame};
    if (rest.isEmpty())
        return {head, std::nullopt};
    return {head, Group{std::make_shared<const PdfColumn>(std::move(rest)), group->frame}};
}

QList<PdfColumn> PdfColumn::paginate(double width, QPaintDevice* device, const std::function<double(int)>& space) const
{
    QList<PdfColumn> pages(1);
    double used = 0;
    QList<Block> queue = blocks_;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const Block block = queue[i];
        const int page = int(pages.size()) - 1;
        const double room = space(page) - used;
        const double height = blockHeight(block, width, device);
        if (height <= room + kFitTolerance) {
            pages.last().blocks_.append(block);
            used += height;
            continue;
        }
        const bool fresh = pages.last().isEmpty();
        if (std::holds_alternative<Space>(block)) {
            if (!fresh) {
                pages.append(PdfColumn());
                used = 0;
            }
            continue;
        }
        // What fits a page of its own goes whole to the next one.
        if (!fresh && height <= space(page + 1) + kFitTolerance) {
            pages.append(PdfColumn());
            pages.last().blocks_.append(block);
            used = height;
            continue;
        }
        const Split parts = split(block, room, width, device);
        if (!parts.head) {
            if (fresh) {
                // Nothing of it fits even an empty page: it has one to itself.
                pages.last().blocks_.append(block);
                pages.append(PdfColumn());
                used = 0;
            } else {
                pages.append(PdfColumn());
                used = 0;
                --i;
            }
            continue;
        }
        pages.last().blocks_.append(*parts.head);
        pages.append(PdfColumn());
        used = 0;
        if (parts.tail)
            queue.insert(i + 1, *parts.tail);
    }
    if (pages.size() > 1 && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

double PdfColumn::height(double width, QPaintDevice* device) const
{
    return std::accumulate(blocks_.begin(), blocks_.end(), 0.0,
        [&](double sum, const Block& block) { return sum + blockHeight(block, width, device); });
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
    PdfDocument document;
    document.addPage({format, margins, *this, PdfPlacement::top, columnWidth, {}});
    return document.pdf();
}

} // namespace ravelin
