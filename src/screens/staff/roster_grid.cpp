/*
 * Draws the rota's cells and keeps each row as tall as its tallest cell. Painting and measuring go
 * through the same parts of a cell in the same order: the text or chip, the shift boxes, then the
 * detail line. A change of spacing in one therefore has to be made in the other. The grid listens
 * to the model's signals and measures the affected rows through the delegate.
 */
#include "screens/staff/roster_grid.h"

#include "design/widgets/theme.h"
#include "screens/staff/roster_model.h"
#include "screens/staff/staff_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace ravelin::staff {

namespace {

constexpr int kRosterDayWidth = 104;
constexpr int kRosterNameWidth = 170;
constexpr int kCellPadding = 4;
constexpr int kBoxGap = 3;

// The extra 4 pixels are 2 above and 2 below the text, matching the y + 2 at which paint starts
// the times. With a plain line of 16 and a small one of 13, a box is 20 high without a break and
// 33 with one.
int boxHeight(const CellFonts& fonts, bool withBreak)
{
    return fonts.plainMetrics().height() + (withBreak ? fonts.smallMetrics().height() : 0) + 4;
}

} // namespace

void RosterCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the delegate must sit directly on a RosterModel; a proxy model in
    // between would make it undefined behaviour.
    const auto* model = static_cast<const RosterModel*>(index.model());
    const RosterShiftCell& cell = model->cell(index.row(), index.column());
    const QPalette& palette = option.palette;
    const StatusTheme theme = design::statusThemeOf(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The tint stops a pixel short of every edge, which leaves the bottom row of pixels to the
    // line drawn next.
    if (cell.background)
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), statusTint(theme, *cell.background));
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const bool isName = index.column() == RosterModel::name;
    QRect inner = option.rect.adjusted(isName ? 10 : kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
    const Qt::Alignment align = isName ? Qt::AlignLeft : Qt::AlignHCenter;
    const CellFonts& fonts = fontsFor(option.font);
    const QFont& small = fonts.small();
    int y = inner.top();
    if (!cell.text.isEmpty()) {
        const QFont& font = cell.bold ? fonts.bold() : fonts.plain();
        const QFontMetrics& metrics = cell.bold ? fonts.boldMetrics() : fonts.plainMetrics();
        // A tone wins over muted, and the plain text colour is used when neither is set.
        QColor colour = palette.color(QPalette::Text);
        if (cell.tone)
            colour = statusForeground(theme, *cell.tone);
        else if (cell.muted)
            colour = palette.color(QPalette::PlaceholderText);
        painter->setFont(font);
        // A chip needs a tone for its border and fill, so a chip cell without one is drawn as a
        // plain line. Text 40 wide gives a chip of 56, 8 on either side.
        if (cell.chip && cell.tone) {
            const int width = metrics.horizontalAdvance(cell.text) + 16;
            const QRectF chip(inner.center().x() - width / 2.0, y + 0.5, width, metrics.height() + 4);
            painter->setPen(QPen(statusBorder(theme, *cell.tone), 1));
            painter->setBrush(statusTint(theme, *cell.tone));
            painter->drawRoundedRect(chip, 9, 9);
            painter->setPen(colour);
            painter->drawText(chip, Qt::AlignCenter, cell.text);
            y += metrics.height() + 4 + kBoxGap;
        } else {
            painter->setPen(colour);
            painter->drawText(QRect(inner.left(), y, inner.width(), metrics.height()), align | Qt::AlignVCenter,
                metrics.elidedText(cell.text, Qt::ElideRight, inner.width()));
            y += metrics.height() + kBoxGap;
        }
    }
    // From here y is the top of the next free strip: each part moves it down by its own height and
    // a gap, so boxes stack below any absence text.
    for (const ShiftBox& box : cell.shifts) {
        const int height = boxHeight(fonts, !box.breakText.isEmpty());
        // The half pixel offsets put the one pixel pen on whole pixels, and the size less one
        // keeps the border inside the cell's padding.
        const QRectF frame(inner.left() + 0.5, y + 0.5, inner.width() - 1, height - 1);
        painter->setPen(QPen(statusBorder(theme, StatusTone::info), 1));
        painter->setBrush(statusTint(theme, StatusTone::info));
        painter->drawRoundedRect(frame, 5, 5);
        painter->setPen(statusForeground(theme, StatusTone::info));
        painter->setFont(fonts.plain());
        const int lineHeight = fonts.plainMetrics().height();
        painter->drawText(QRect(inner.left(), y + 2, inner.width(), lineHeight), Qt::AlignCenter, box.times);
        if (!box.breakText.isEmpty()) {
            painter->setFont(small);
            painter->drawText(QRect(inner.left(), y + 2 + lineHeight, inner.width(), fonts.smallMetrics().height()),
                Qt::AlignCenter, box.breakText);
        }
        y += height + kBoxGap;
    }
    if (!cell.detail.isEmpty()) {
        painter->setFont(small);
        painter->setPen(cell.detailTone ? statusForeground(theme, *cell.detailTone) : palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(inner.left(), y, inner.width(), fonts.smallMetrics().height()), align | Qt::AlignVCenter,
            fonts.smallMetrics().elidedText(cell.detail, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

// Adds up the parts that paint stacks. For a day without text and with two shifts, one having a
// break, at line heights of 16 and 13: 8 for padding, 33 + 3 and 20 + 3 make 67.
QSize RosterCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const RosterModel*>(index.model());
    const RosterShiftCell& cell = model->cell(index.row(), index.column());
    const CellFonts& fonts = fontsFor(option.font);
    int height = 2 * kCellPadding;
    if (!cell.text.isEmpty())
        height += fonts.plainMetrics().height() + (cell.chip ? 4 : 0) + kBoxGap;
    for (const ShiftBox& box : cell.shifts)
        height += boxHeight(fonts, !box.breakText.isEmpty()) + kBoxGap;
    if (!cell.detail.isEmpty())
        height += fonts.smallMetrics().height();
    return {index.column() == RosterModel::name ? kRosterNameWidth : kRosterDayWidth, height};
}

// Keeps the metrics of the last font used, since paint and sizeHint run for many cells in the same
// font. A call with another font replaces the object, so a reference from an earlier call must not
// be used after it.
const CellFonts& RosterCellDelegate::fontsFor(const QFont& font) const
{
    if (!fonts_ || fonts_->base() != font)
        fonts_.emplace(font);
    return *fonts_;
}

RosterGrid::RosterGrid(RosterModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("rosterGrid"));
    setModel(model_);
    setItemDelegate(new RosterCellDelegate(this));
    setUpStaffGrid(this);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setDefaultSectionSize(kRosterDayWidth);
    header->resizeSection(RosterModel::name, kRosterNameWidth);
    // These connections come after setModel, so the view's own handling of a signal has run before
    // the rows are measured. A reset may bring other rows altogether, hence the name width is set
    // again and all rows are fitted.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        horizontalHeader()->resizeSection(RosterModel::name, kRosterNameWidth);
        fitRows(0, model_->rowCount() - 1);
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { fitRows(topLeft.row(), bottomRight.row()); });
}

void RosterGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The cached least height belongs to the old font or style and must be dropped before fitting,
    // or rows could keep a minimum that no longer applies.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        leastRowHeight_.reset();
        fitRows(0, model_->rowCount() - 1);
    }
}

// Expects rows that exist in the model. A model without rows gives the range 0 to -1, which
// returns at once.
void RosterGrid::fitRows(int first, int last)
{
    if (first > last)
        return;
    QHeaderView* rows = verticalHeader();
    // The rows have no header text: each row's header asks the same height.
    if (!leastRowHeight_)
        leastRowHeight_ = std::max(rows->sectionSizeHint(first), rows->minimumSectionSize());
    const int least = *leastRowHeight_;
    // One option serves all the cells: the delegate takes only the font from it, and finds the
    // content through the index.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        // The height starts from the least and grows to the tallest cell: with a least of 30 and
        // cells of 24, 67 and 40 the row becomes 67, unless the header's maximum is lower.
        int height = least;
        for (int column = 0; column < model_->columnCount(); ++column)
            height = std::max(height, itemDelegate()->sizeHint(option, model_->index(row, column)).height());
        height = std::min(height, rows->maximumSectionSize());
        // Resizing only on a real difference spares the view a new layout when a changed cell
        // leaves the row as tall as before.
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

QRect RosterGrid::cellRect(int row, int column) const { return visualRect(model_->index(row, column)); }

} // namespace ravelin::staff
