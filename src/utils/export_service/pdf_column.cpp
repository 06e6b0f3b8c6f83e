#include "utils/export_service/pdf_column.h"

#include "platform/error.h"
#include "utils/qr_modules.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

constexpr double kRowGap = 8;
constexpr double kBesideGap = 8;
constexpr double kSpreadGap = 8;
constexpr double kRowPadding = 2;
// Measured heights are sums of fractions; a block this much too tall still fits.
constexpr double kFitTolerance = 0.01;

// The text laid out in lines at most `width` wide on the device. The shaped glyphs are
// kept past the layout (by default it lets them go at its end), so drawing the lines
// does not shape the text again.
void layOut(QTextLayout& layout, double width)
{
    layout.setCacheEnabled(true);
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

} // namespace

namespace pdf_layout {

// A width on a device, for which a measurement holds: the device's resolution is part
// of it, so a new device at a freed one's address is measured anew.
struct MeasureKey {
    double width = -1;
    QPaintDevice* device = nullptr;
    int dpiX = 0;
    int dpiY = 0;

    static MeasureKey of(double width, QPaintDevice* device)
    {
        return {width, device, device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    }
    bool operator==(const MeasureKey&) const = default;
};

// A text laid out in lines at most `width` wide on a device, paragraph after paragraph:
// laid out once, then measured, split and drawn from the same lines.
class LaidText {
public:
    LaidText(const QString& text, const QFont& font, double width, QPaintDevice* device) : width_(width)
    {
        for (const QString& paragraph : paragraphs(text)) {
            auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
            layOut(*layout, width);
            for (int i = 0; i < layout->lineCount(); ++i)
                heights_.append(layout->lineAt(i).height());
            paragraphs_.push_back(std::move(layout));
        }
    }

    // The width the lines were laid out in.
    double width() const { return width_; }
    // The height of each line.
    const QList<double>& lineHeights() const { return heights_; }

    // The lines from `first` on, `count` of them (all for -1).
    double height(int first = 0, int count = -1) const
    {
        const qsizetype end = count < 0 ? heights_.size() : std::min<qsizetype>(heights_.size(), first + count);
        double height = 0;
        for (qsizetype i = first; i < end; ++i)
            height += heights_[i];
        return height;
    }

    // Draws the lines from `first` on (`count` of them, all for -1) from the top left
    // corner, each aligned as asked in the width the text was laid out in.
    void paint(QPainter& painter, Qt::Alignment alignment, const QColor& colour, const QPointF& topLeft, int first = 0,
        int count = -1) const
    {
        painter.save();
        painter.setPen(colour);
        double y = topLeft.y();
        int index = 0;
        for (const auto& layout : paragraphs_) {
            for (int i = 0; i < layout->lineCount(); ++i, ++index) {
                if (index < first || (count >= 0 && index >= first + count))
                    continue;
                const QTextLine line = layout->lineAt(i);
                const double free = width_ - line.naturalTextWidth();
                const double x = alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
                line.draw(&painter, QPointF(topLeft.x() + x, y - line.y()));
                y += line.height();
            }
        }
        painter.restore();
    }

private:
    double width_;
    std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
    QList<double> heights_;
};

// What is measured of one block at each width it is set at, each made once. A block is
// measured at its column's width and may be painted at one a rounding away from it, so
// more than one is kept; what is handed out stays where it is when another is added.
template <typename T>
class Measured {
public:
    template <typename Make>
    const T& at(double width, QPaintDevice* device, Make make)
    {
        const MeasureKey key = MeasureKey::of(width, device);
        for (const auto& [measuredAt, value] : entries_) {
            if (measuredAt == key)
                return value;
        }
        return entries_.emplace_back(key, make()).second;
    }

private:
    std::deque<std::pair<MeasureKey, T>> entries_;
};

} // namespace pdf_layout

using pdf_layout::LaidText;
using pdf_layout::MeasureKey;

namespace {

// The widest line of the text.
double naturalWidth(const QString& text, const QFont& font, QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    double widest = 0;
    for (const QString& paragraph : paragraphs(text))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return widest;
}

// The space a frame takes on each side of its content.
PdfInsets frameInsets(const std::optional<PdfFrame>& frame)
{
    if (!frame)
        return {};
    PdfInsets insets;
    insets.left = frame->lineWidth + frame->barWidth + frame->padding.left;
    insets.top = frame->lineWidth + frame->padding.top;
    insets.right = frame->lineWidth + frame->padding.right;
    insets.bottom = frame->lineWidth + frame->padding.bottom;
    return insets;
}

QRectF inside(const QRectF& area, const PdfInsets& insets)
{
    return area.adjusted(insets.left, insets.top, -insets.right, -insets.bottom);
}

// The fill, the bar and the border of a frame round the area.
void paintFrame(QPainter& painter, const QRectF& area, const PdfFrame& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = frame.lineWidth / 2;
    const QRectF outline = area.adjusted(half, half, -half, -half);
    if (frame.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(frame.fill);
        painter.drawRoundedRect(outline, frame.radius, frame.radius);
    }
    if (frame.barWidth > 0) {
        painter.fillRect(QRectF(area.left() + frame.lineWidth, area.top() + frame.lineWidth, frame.barWidth,
                             area.height() - 2 * frame.lineWidth),
            frame.barColour);
    }
    if (frame.lineWidth > 0) {
        painter.setPen(QPen(frame.colour, frame.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, frame.radius, frame.radius);
    }
    painter.restore();
}

// A cell's own width: fixed, or its text's and its frame's.
double ownWidth(const PdfCell& cell, QPaintDevice* device)
{
    return cell.width > 0 ? cell.width : naturalWidth(cell.text, cell.font, device) + frameInsets(cell.frame).horizontal();
}

// The cell that takes the line's free width: the one marked, else the first unless it
// has a fixed width; -1 for none.
qsizetype restCell(const QList<PdfCell>& cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells[i].takesRest)
            return i;
    return !cells.isEmpty() && cells.first().width <= 0 ? 0 : -1;
}

// Each cell's width on a line `width` wide: the rest cell takes what the others and
// their gaps leave.
QList<double> cellWidths(const QList<PdfCell>& cells, double width, QPaintDevice* device, bool withRest = true)
{
    const qsizetype rest = withRest ? restCell(cells) : -1;
    QList<double> widths(cells.size(), 0);
    double taken = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        taken += cells[i].gapBefore;
        if (i != rest) {
            widths[i] = ownWidth(cells[i], device);
            taken += widths[i];
        }
    }
    if (rest >= 0)
        widths[rest] = std::max(1.0, width - taken);
    return widths;
}

double runWidth(const QList<PdfCell>& run, QPaintDevice* device)
{
    const QList<double> widths = cellWidths(run, 0, device, false);
    double width = 0;
    for (qsizetype i = 0; i < run.size(); ++i)
        width += run[i].gapBefore + widths[i];
    return width;
}

// The horizontal offset of a box `width` wide in a band `room` wide.
double aligned(Qt::Alignment alignment, double room, double width)
{
    const double free = std::max(0.0, room - width);
    return alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
}

} // namespace

namespace pdf_layout {

// A line of cells measured at one width: each cell's width, its text laid out inside
// its frame, its height (its text's inside its frame), and the line's height, the
// tallest cell's.
struct LaidCells {
    QList<double> widths;
    std::vector<LaidText> texts;
    QList<double> heights;
    double height = 0;

    LaidCells(const QList<PdfCell>& cells, double width, QPaintDevice* device, bool withRest)
        : widths(cellWidths(cells, width, device, withRest))
    {
        texts.reserve(size_t(cells.size()));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const PdfCell& cell = cells[i];
            const PdfInsets insets = frameInsets(cell.frame);
            const double inner = std::max(1.0, widths[i] - insets.horizontal());
            const LaidText& text = texts.emplace_back(cell.text, cell.font, inner, device);
            heights.append(std::max(text.height(), QFontMetricsF(cell.font, device).height()) + insets.vertical());
            height = std::max(height, heights.last());
        }
    }

    // The cells' widths and gaps together.
    double width(const QList<PdfCell>& cells) const
    {
        double sum = 0;
        for (qsizetype i = 0; i < cells.size(); ++i)
            sum += cells[i].gapBefore + widths[i];
        return sum;
    }

    // The cells from `left` on, top- or bottom-aligned in the band from `top`, `band`
    // high. A cell's text is drawn from the lines it was measured with when its box
    // as placed is as wide as they were laid out in, else laid out anew in the box: a
    // text as wide as its box must not wrap for a rounding.
    void paint(QPainter& painter, const QList<PdfCell>& cells, double left, double top, double band, bool bottomAligned,
        qsizetype rest) const
    {
        double x = left;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const PdfCell& cell = cells[i];
            x += cell.gapBefore;
            const QRectF box(x, bottomAligned ? top + band - heights[i] : top, widths[i], heights[i]);
            if (cell.frame)
                paintFrame(painter, box, *cell.frame);
            const QRectF text = inside(box, frameInsets(cell.frame));
            const Qt::Alignment alignment = i == 0 || i == rest ? Qt::AlignLeft : Qt::AlignRight;
            std::optional<LaidText> relaid;
            if (texts[size_t(i)].width() != text.width())
                relaid.emplace(cell.text, cell.font, text.width(), painter.device());
            (relaid ? *relaid : texts[size_t(i)]).paint(painter, alignment, cell.colour, text.topLeft());
            x += widths[i];
        }
    }
};

} // namespace pdf_layout

using pdf_layout::LaidCells;

// A text block's lines, laid out once for the width by the thread that lays the
// document out and shared by the parts it is split into.
struct PdfColumn::TextLines {
    pdf_layout::Measured<LaidText> laid;
};

// A line of cells (one run) or a spread line (a run per part), measured once for the width.
struct PdfColumn::CellsLayout {
    pdf_layout::Measured<std::vector<LaidCells>> runs;
};

struct PdfColumn::Split {
    std::optional<Block> head;
    std::optional<Block> tail;
};

void PdfColumn::text(QString text, QFont font, Qt::Alignment alignment, QColor colour)
{
    blocks_.append(Text{std::move(text), std::move(font), alignment, std::move(colour), 0, -1, std::make_shared<TextLines>()});
}

void PdfColumn::space(double points) { blocks_.append(Space{points}); }

void PdfColumn::rule(double thickness, QColor colour) { blocks_.append(Rule{thickness, std::move(colour)}); }

void PdfColumn::row(QString label, QString value, QFont font)
{
    cells({PdfCell{std::move(label), font}, PdfCell{std::move(value), font, Qt::black, kRowGap}}, kRowPadding);
}

void PdfColumn::cells(QList<PdfCell> cells, double padding, bool bottomAligned)
{
    blocks_.append(Cells{std::move(cells), padding, bottomAligned, std::make_shared<CellsLayout>()});
}

void PdfColumn::qrCode(const QString& data, double symbolSize, double padding)
{
    blocks_.append(QrCode{qrModules(data, QrErrorCorrection::low), symbolSize, padding});
}

void PdfColumn::group(PdfColumn content, std::optional<PdfFrame> frame, double width, Qt::Alignment alignment)
{
    blocks_.append(Group{std::make_shared<const PdfColumn>(std::move(content)), frame, width, alignment});
}

void PdfColumn::spread(QList<QList<PdfCell>> runs, double padding)
{
    blocks_.append(Spread{std::move(runs), padding, std::make_shared<CellsLayout>()});
}

const LaidText& PdfColumn::textLines(const Text& text, double width, QPaintDevice* device)
{
    return text.lines->laid.at(width, device, [&] { return LaidText(text.text, text.font, width, device); });
}

const LaidCells& PdfColumn::cellsLayout(const Cells& line, double width, QPaintDevice* device)
{
    return line.layout->runs
        .at(width, device, [&] {
            std::vector<LaidCells> runs;
            runs.emplace_back(line.cells, width, device, true);
            return runs;
        })
        .front();
}

// A spread line's runs are as wide as their texts, whatever the column's width.
const std::vector<LaidCells>& PdfColumn::spreadLayout(const Spread& spread, QPaintDevice* device)
{
    return spread.layout->runs.at(0, device, [&] {
        std::vector<LaidCells> runs;
        for (const QList<PdfCell>& run : spread.runs)
            runs.emplace_back(run, 0, device, false);
        return runs;
    });
}

void PdfColumn::beside(QList<PdfBeside> columns)
{
    Beside block;
    for (PdfBeside& column : columns) {
        block.columns.append(std::make_shared<const PdfColumn>(std::move(column.column)));
        block.shares.append(column.share);
    }
    blocks_.append(std::move(block));
}

void PdfColumn::table(PdfTable table)
{
    blocks_.append(Table{std::make_shared<const PdfTable>(std::move(table)), std::make_shared<TableLayout>()});
}

namespace {

// The widths of columns set beside each other in `width`.
QList<double> besideWidths(const QList<std::shared_ptr<const PdfColumn>>& columns, const QList<double>& shares,
    double width, QPaintDevice* device)
{
    QList<double> widths(columns.size(), 0);
    double free = width - kBesideGap * std::max<qsizetype>(0, columns.size() - 1);
    double shareSum = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (shares[i] <= 0) {
            widths[i] = columns[i]->naturalWidth(device);
            free -= widths[i];
        } else {
            shareSum += shares[i];
        }
    }
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (shares[i] > 0)
            widths[i] = std::max(1.0, free * shares[i] / shareSum);
    return widths;
}

double groupWidth(double asked, double width) { return asked > 0 ? std::min(asked, width) : width; }

// The width a group's content is set at inside its frame: the same when it is
// measured, split and drawn, so its texts are laid out once.
double groupContentWidth(double outer, const std::optional<PdfFrame>& frame)
{
    return std::max(1.0, outer - frameInsets(frame).horizontal());
}

} // namespace

// A table's column widths, heading height and the top of every row, for one width.
struct PdfColumn::TableLayout {
    MeasureKey key;
    QList<double> columnWidths;
    double tableWidth = 0;
    double headingHeight = 0;
    QList<double> rowTops; // one more than the rows: the last is the bottom
    // The widest line of each heading and of each body cell (row after row), measured
    // once: they size the content columns and tell whether a cell's text fits on one
    // line, when the rows are measured and when they are drawn.
    QList<double> headingAdvances;
    QList<double> advances;
    // The cells whose text wraps, laid out in lines when their rows are measured and
    // drawn from the same lines: a body cell by its index (row after row), a heading
    // by its column less the column count.
    std::map<qsizetype, LaidText> wrapped;
};

namespace {

// The widest line of a cell's text.
double widestLine(const QString& text, const QFontMetricsF& metrics)
{
    if (text.isEmpty())
        return 0;
    if (!text.contains(u'\n'))
        return metrics.horizontalAdvance(text);
    double widest = 0;
    for (const QString& paragraph : paragraphs(text))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return widest;
}

// The widest lines of the cells of one row.
QList<double> widestLines(const QStringList& cells, qsizetype columnCount, const QFontMetricsF& metrics)
{
    QList<double> widths(columnCount, 0);
    for (qsizetype c = 0; c < columnCount && c < cells.size(); ++c)
        widths[c] = widestLine(cells[c], metrics);
    return widths;
}

// Whether a table cell's text whose widest line is `advance` is set on one line.
bool oneTableLine(const QString& text, double advance, double width)
{
    return !text.contains(u'\n') && advance <= width;
}

} // namespace

const PdfColumn::TableLayout& PdfColumn::tableLayout(const Table& block, double width, QPaintDevice* device)
{
    TableLayout& layout = *block.layout;
    const MeasureKey key = MeasureKey::of(width, device);
    if (layout.key == key)
        return layout;
    const PdfTable& table = *block.table;
    const PdfTableStyle& style = table.style;
    const QFontMetricsF headingMetrics(style.headingFont, device);
    const QFontMetricsF bodyMetrics(style.bodyFont, device);
    const qsizetype columnCount = table.columns.size();
    QStringList headings;
    for (const PdfTableColumn& column : table.columns)
        headings.append(column.heading);
    layout.headingAdvances = widestLines(headings, columnCount, headingMetrics);
    layout.advances.clear();
    layout.wrapped.clear();
    layout.advances.reserve(table.rows.size() * columnCount);
    for (const QStringList& row : table.rows)
        layout.advances += widestLines(row, columnCount, bodyMetrics);

    QList<double> widths(columnCount, 0);
    double free = width;
    double shareSum = 0;
    double naturalSum = 0;
    bool anyShare = false;
    QList<double> naturals(columnCount, 0);
    for (qsizetype c = 0; c < columnCount; ++c) {
        const PdfTableColumn& column = table.columns[c];
        using Sizing = PdfTableColumn::Sizing;
        if (column.sizing == Sizing::content || column.sizing == Sizing::byContent) {
            double widest = layout.headingAdvances[c];
            for (qsizetype r = 0; r < table.rows.size(); ++r)
                widest = std::max(widest, layout.advances[r * columnCount + c]);
            naturals[c] = widest + style.padding.horizontal();
        }
        switch (column.sizing) {
        case Sizing::fixed:
            widths[c] = column.size;
            free -= widths[c];
            break;
        case Sizing::content:
            widths[c] = naturals[c];
            free -= widths[c];
            break;
        case Sizing::share:
            anyShare = true;
            shareSum += column.size;
            break;
        case Sizing::byContent:
            naturalSum += naturals[c];
            break;
        }
    }
    free = std::max(1.0, free);
    for (qsizetype c = 0; c < columnCount; ++c) {
        const PdfTableColumn& column = table.columns[c];
        if (column.sizing == PdfTableColumn::Sizing::share)
            widths[c] = free * column.size / shareSum;
        else if (column.sizing == PdfTableColumn::Sizing::byContent)
            widths[c] = anyShare ? naturals[c] : free * naturals[c] / std::max(1.0, naturalSum);
    }

    // A row's height: one line's, or its tallest wrapped cell's.
    const auto rowHeight = [&](const QStringList& cells, const double* advances, qsizetype firstCell, const QFont& font,
                               const QFontMetricsF& metrics) {
        double height = metrics.height();
        for (qsizetype c = 0; c < columnCount && c < cells.size(); ++c) {
            const double inner = std::max(1.0, widths[c] - style.padding.horizontal());
            if (!oneTableLine(cells[c], advances[c], inner)) {
                const LaidText& laid =
                    layout.wrapped.try_emplace(firstCell + c, cells[c], font, inner, device).first->second;
                height = std::max(height, laid.height());
            }
        }
        return height + style.padding.vertical();
    };
    layout.columnWidths = widths;
    layout.tableWidth = std::accumulate(widths.begin(), widths.end(), 0.0);
    layout.headingHeight =
        rowHeight(headings, layout.headingAdvances.constData(), -columnCount, style.headingFont, headingMetrics);
    layout.rowTops.resize(table.rows.size() + 1);
    layout.rowTops[0] = 0;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        layout.rowTops[r + 1] = layout.rowTops[r]
            + rowHeight(table.rows[r], layout.advances.constData() + r * columnCount, r * columnCount, style.bodyFont,
                bodyMetrics);
    }
    layout.key = key;
    return layout;
}

namespace {

qsizetype tableEnd(qsizetype rows, qsizetype first, qsizetype count)
{
    return count < 0 ? rows : std::min(rows, first + count);
}

} // namespace

void PdfColumn::paintTable(QPainter& painter, const Table& block, const QRectF& area)
{
    QPaintDevice* device = painter.device();
    const TableLayout& layout = tableLayout(block, area.width(), device);
    const PdfTable& table = *block.table;
    const PdfTableStyle& style = table.style;
    const qsizetype end = tableEnd(table.rows.size(), block.firstRow, block.rowCount);
    const double left = area.left();
    const double top = area.top();
    const double bottom = top + layout.headingHeight + layout.rowTops[end] - layout.rowTops[block.firstRow];
    if (style.headingFill.alpha() > 0)
        painter.fillRect(QRectF(left, top, layout.tableWidth, layout.headingHeight), style.headingFill);

    const qsizetype columnCount = table.columns.size();
    const QFontMetricsF headingMetrics(style.headingFont, device);
    const QFontMetricsF bodyMetrics(style.bodyFont, device);
    const auto paintRow = [&](const QStringList& cells, const double* advances, qsizetype firstCell, double y,
                              double height, const QFont& font, const QFontMetricsF& metrics, bool heading) {
        painter.setPen(Qt::black);
        painter.setFont(font);
        double x = left;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            const double width = layout.columnWidths[c];
            if (c < cells.size() && !cells[c].isEmpty()) {
                const PdfTableColumn& column = table.columns[c];
                const Qt::Alignment alignment = heading ? column.headingAlignment : column.alignment;
                const QRectF box(x + style.padding.left, y + style.padding.top,
                    std::max(1.0, width - style.padding.horizontal()), height - style.padding.vertical());
                const QString& text = cells[c];
                const double advance = text.contains(u'\n') ? box.width() + 1 : advances[c];
                // Every cell's text is centred in its row's height.
                if (advance <= box.width()) {
                    const double top = box.top() + (box.height() - metrics.height()) / 2;
                    painter.drawText(QPointF(box.left() + aligned(alignment, box.width(), advance), top + metrics.ascent()), text);
                } else {
                    const LaidText& laid = layout.wrapped.at(firstCell + c);
                    laid.paint(painter, alignment, Qt::black,
                        QPointF(box.left(), box.top() + std::max(0.0, (box.height() - laid.height()) / 2)));
                }
            }
            x += width;
        }
    };
    QStringList headings;
    for (const PdfTableColumn& column : table.columns)
        headings.append(column.heading);
    painter.save();
    paintRow(headings, layout.headingAdvances.constData(), -columnCount, top, layout.headingHeight, style.headingFont,
        headingMetrics, true);
    double y = top + layout.headingHeight;
    for (qsizetype r = block.firstRow; r < end; ++r) {
        const double height = layout.rowTops[r + 1] - layout.rowTops[r];
        paintRow(table.rows[r], layout.advances.constData() + r * columnCount, r * columnCount, y, height,
            style.bodyFont, bodyMetrics, false);
        y += height;
    }
    if (style.border > 0) {
        // One line per row and column boundary, rather than a box per cell.
        QList<QLineF> lines;
        lines.append(QLineF(left, top, left + layout.tableWidth, top));
        y = top + layout.headingHeight;
        lines.append(QLineF(left, y, left + layout.tableWidth, y));
        for (qsizetype r = block.firstRow; r < end; ++r) {
            y += layout.rowTops[r + 1] - layout.rowTops[r];
            lines.append(QLineF(left, y, left + layout.tableWidth, y));
        }
        double x = left;
        lines.append(QLineF(x, top, x, bottom));
        for (double width : layout.columnWidths) {
            x += width;
            lines.append(QLineF(x, top, x, bottom));
        }
        QPen pen(Qt::black, style.border);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLines(lines);
    }
    painter.restore();
}

double PdfColumn::naturalWidth(QPaintDevice* device) const
{
    double widest = 0;
    for (const Block& block : blocks_) {
        double width = 0;
        if (const auto* text = std::get_if<Text>(&block)) {
            width = ravelin::naturalWidth(text->text, text->font, device);
        } else if (const auto* line = std::get_if<Cells>(&block)) {
            width = runWidth(line->cells, device);
        } else if (const auto* spread = std::get_if<Spread>(&block)) {
            for (const QList<PdfCell>& run : spread->runs)
                width += runWidth(run, device) + kSpreadGap;
        } else if (const auto* group = std::get_if<Group>(&block)) {
            width = group->width > 0 ? group->width
                                     : group->content->naturalWidth(device) + frameInsets(group->frame).horizontal();
        } else if (const auto* beside = std::get_if<Beside>(&block)) {
            for (const auto& column : beside->columns)
                width += column->naturalWidth(device) + kBesideGap;
        } else if (const auto* qr = std::get_if<QrCode>(&block)) {
            width = qr->symbolSize + 2 * qr->padding;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

double PdfColumn::blockHeight(const Block& block, double width, QPaintDevice* device)
{
    if (const auto* text = std::get_if<Text>(&block))
        return textLines(*text, width, device).height(text->firstLine, text->lineCount);
    if (const auto* space = std::get_if<Space>(&block))
        return space->points;
    if (const auto* rule = std::get_if<Rule>(&block))
        return rule->thickness;
    if (const auto* line = std::get_if<Cells>(&block))
        return cellsLayout(*line, width, device).height + 2 * line->padding;
    if (const auto* spread = std::get_if<Spread>(&block)) {
        double height = 0;
        for (const LaidCells& run : spreadLayout(*spread, device))
            height = std::max(height, run.height);
        return height + 2 * spread->padding;
    }
    if (const auto* beside = std::get_if<Beside>(&block)) {
        const QList<double> widths = besideWidths(beside->columns, beside->shares, width, device);
        double height = 0;
        for (qsizetype i = 0; i < beside->columns.size(); ++i)
            height = std::max(height, beside->columns[i]->height(widths[i], device));
        return height;
    }
    if (const auto* table = std::get_if<Table>(&block)) {
        const TableLayout& layout = tableLayout(*table, width, device);
        const qsizetype end = tableEnd(table->table->rows.size(), table->firstRow, table->rowCount);
        return layout.headingHeight + layout.rowTops[end] - layout.rowTops[table->firstRow];
    }
    if (const auto* group = std::get_if<Group>(&block)) {
        return group->content->height(groupContentWidth(groupWidth(group->width, width), group->frame), device)
            + frameInsets(group->frame).vertical();
    }
    const auto& qr = std::get<QrCode>(block);
    return qr.symbolSize + 2 * qr.padding;
}

void PdfColumn::paintBlock(QPainter& painter, const Block& block, const QRectF& area)
{
    if (const auto* text = std::get_if<Text>(&block)) {
        textLines(*text, area.width(), painter.device())
            .paint(painter, text->alignment, text->colour, area.topLeft(), text->firstLine, text->lineCount);
    } else if (const auto* rule = std::get_if<Rule>(&block)) {
        painter.fillRect(area, rule->colour);
    } else if (const auto* line = std::get_if<Cells>(&block)) {
        const QRectF inner = area.adjusted(0, line->padding, 0, -line->padding);
        cellsLayout(*line, inner.width(), painter.device())
            .paint(painter, line->cells, inner.left(), inner.top(), inner.height(), line->bottomAligned, restCell(line->cells));
    } else if (const auto* spread = std::get_if<Spread>(&block)) {
        const QRectF inner = area.adjusted(0, spread->padding, 0, -spread->padding);
        const std::vector<LaidCells>& layout = spreadLayout(*spread, painter.device());
        for (qsizetype i = 0; i < spread->runs.size(); ++i) {
            const QList<PdfCell>& run = spread->runs[i];
            const LaidCells& laid = layout[size_t(i)];
            const double width = laid.width(run);
            const bool last = i == spread->runs.size() - 1 && i > 0;
            const double left = i == 0 ? inner.left()
                : last                 ? inner.right() - width
                                       : inner.left() + (inner.width() - width) / 2;
            laid.paint(painter, run, left, inner.top() + (inner.height() - laid.height) / 2, laid.height, false, -1);
        }
    } else if (const auto* beside = std::get_if<Beside>(&block)) {
        const QList<double> widths = besideWidths(beside->columns, beside->shares, area.width(), painter.device());
        double x = area.left();
        for (qsizetype i = 0; i < beside->columns.size(); ++i) {
            painter.save();
            painter.translate(x, area.top());
            beside->columns[i]->paint(painter, widths[i]);
            painter.restore();
            x += widths[i] + kBesideGap;
        }
    } else if (const auto* table = std::get_if<Table>(&block)) {
        paintTable(painter, *table, area);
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
        const double width = groupWidth(group->width, area.width());
        const QRectF box(area.left() + aligned(group->alignment, area.width(), width), area.top(), width, area.height());
        if (group->frame)
            paintFrame(painter, box, *group->frame);
        const QRectF inner = inside(box, frameInsets(group->frame));
        painter.save();
        painter.translate(inner.topLeft());
        group->content->paint(painter, groupContentWidth(width, group->frame));
        painter.restore();
    }
}

PdfColumn::Split PdfColumn::split(const Block& block, double room, double width, QPaintDevice* device)
{
    if (const auto* text = std::get_if<Text>(&block)) {
        const QList<double>& heights = textLines(*text, width, device).lineHeights();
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
    if (const auto* table = std::get_if<Table>(&block)) {
        const TableLayout& layout = tableLayout(*table, width, device);
        const qsizetype end = tableEnd(table->table->rows.size(), table->firstRow, table->rowCount);
        const double rowsRoom = room - layout.headingHeight + kFitTolerance;
        const double start = layout.rowTops[table->firstRow];
        // The last row that still fits: rowTops rise, so search them.
        const auto fits = std::upper_bound(layout.rowTops.begin() + table->firstRow + 1, layout.rowTops.begin() + end + 1,
            start + rowsRoom);
        const qsizetype taken = (fits - layout.rowTops.begin()) - 1 - table->firstRow;
        if (taken <= 0)
            return {std::nullopt, block};
        Table head = *table;
        head.rowCount = taken;
        if (table->firstRow + taken >= end)
            return {head, std::nullopt};
        Table tail = *table;
        tail.firstRow = table->firstRow + taken;
        tail.rowCount = end - tail.firstRow;
        return {head, tail};
    }
    const auto* group = std::get_if<Group>(&block);
    if (!group)
        return {std::nullopt, block};
    const PdfInsets insets = frameInsets(group->frame);
    const double innerWidth = groupContentWidth(groupWidth(group->width, width), group->frame);
    const double innerRoom = room - insets.vertical();
    const QList<PdfColumn> parts =
        group->content->paginate(innerWidth, device, [&](int part) { return part == 0 ? innerRoom : 1e12; });
    if (parts.isEmpty() || parts.first().height(innerWidth, device) > innerRoom + kFitTolerance)
        return {std::nullopt, block};
    PdfColumn rest;
    for (qsizetype i = 1; i < parts.size(); ++i)
        rest.blocks_ += parts[i].blocks_;
    Group head = *group;
    head.content = std::make_shared<const PdfColumn>(parts.first());
    if (rest.isEmpty())
        return {head, std::nullopt};
    Group tail = *group;
    tail.content = std::make_shared<const PdfColumn>(std::move(rest));
    return {head, tail};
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

} // namespace ravelin
