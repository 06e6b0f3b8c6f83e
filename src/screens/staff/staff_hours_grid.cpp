/*
 * Paints the hours grid from the cells of StaffHoursModel. For each cell paint builds a key with
 * lookKey and copies the picture held under it; drawCell runs when there is none yet, or directly
 * on the view when the pixel ratio is fractional. The fonts, the pictures and the record of what
 * they were drawn for are mutable because the const paint calls fill them. The view fixes its row
 * height with the same sum as the delegate's sizeHint, so the two must change together.
 */
#include "screens/staff/staff_hours_grid.h"

#include "design/widgets/theme.h"
#include "screens/staff/staff_grid.h"
#include "screens/staff/staff_hours_model.h"

#include <QHeaderView>
#include <QPainter>

#include <cmath>

namespace ravelin::staff {

namespace {

constexpr int kDayColumnWidth = 76;
constexpr int kRowPadding = 6;
// The pictures of cells kept at most; more are seldom shown at once.
constexpr qsizetype kMostDrawnCells = 512;

// The switch has no default, so a compiler can warn when an ink is added without a colour here.
QColor inkColour(const QPalette& palette, Ink ink)
{
    const StatusTheme theme = design::statusThemeOf(palette);
    switch (ink) {
    case Ink::muted:
        return palette.color(QPalette::PlaceholderText);
    case Ink::good:
        return statusForeground(theme, StatusTone::good);
    case Ink::warning:
        return statusForeground(theme, StatusTone::warning);
    case Ink::bad:
        return statusForeground(theme, StatusTone::bad);
    case Ink::plain:
        break;
    }
    return palette.color(QPalette::Text);
}

} // namespace

void StaffHoursDelegate::drawCell(QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option,
    const HoursCell& cell, bool isName) const
{
    const QPalette& palette = option.palette;
    painter->save();
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const Qt::Alignment align = (isName ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    const QRect inner = rect.adjusted(isName ? 12 : 2, kRowPadding, -2, -kRowPadding);
    const CellFonts& fonts = fontsFor(option.font);
    const QFont& first = cell.first.bold ? fonts.bold() : fonts.plain();
    const QFontMetrics& firstMetrics = cell.first.bold ? fonts.boldMetrics() : fonts.plainMetrics();
    const int firstHeight = firstMetrics.height();
    const int secondHeight = cell.second ? fonts.smallMetrics().height() : 0;
    // Centres the one or two lines as a block. In a cell 50 high the inner height is 38; lines of
    // 16 and 13 leave 9 over, so the text starts 4 below the padding, at 10. A lone first line
    // would start at 17.
    const int top = inner.top() + (inner.height() - firstHeight - secondHeight) / 2;
    painter->setFont(first);
    painter->setPen(inkColour(palette, cell.first.ink));
    const QRect firstRect(inner.left(), top, inner.width(), firstHeight);
    painter->drawText(firstRect, align, firstMetrics.elidedText(cell.first.text, Qt::ElideRight, inner.width()));
    if (cell.second) {
        painter->setFont(fonts.small());
        painter->setPen(inkColour(palette, cell.second->ink));
        painter->drawText(QRect(inner.left(), top + firstHeight, inner.width(), secondHeight), align,
            fonts.smallMetrics().elidedText(cell.second->text, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

void StaffHoursDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the delegate may only serve a view set directly on a
    // StaffHoursModel, not on a proxy model.
    const auto* model = static_cast<const StaffHoursModel*>(index.model());
    const HoursCell& cell = model->cell(index.row(), index.column());
    const bool isName = index.column() == StaffHoursModel::name;
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        // A picture of a fractional ratio would land between pixels and blur.
        drawCell(painter, option.rect, option, cell, isName);
        return;
    }
    const DrawnFor drawnFor{option.palette.cacheKey(), option.palette.currentColorGroup(), option.font, ratio};
    // Checked before the lookup, so the pictures held never exceed the limit. They are dropped all
    // at once, and the cells still on view are drawn again as they are painted.
    if (!(drawnFor == drawnFor_) || drawn_.size() >= kMostDrawnCells) {
        drawn_.clear();
        drawnFor_ = drawnFor;
    }
    const QString key = lookKey(cell, isName, option.rect.size());
    auto found = drawn_.constFind(key);
    if (found == drawn_.cend()) {
        // Drawn on the view's background, so that the picture is the cell as drawn in place.
        QPixmap picture(option.rect.size() * ratio);
        // The picture is sized in device pixels but drawn on in logical ones: at ratio 2 a cell of
        // 76 by 44 has 152 by 88 pixels.
        picture.setDevicePixelRatio(ratio);
        picture.fill(option.palette.color(QPalette::Base));
        QPainter on(&picture);
        drawCell(&on, QRect(QPoint(0, 0), option.rect.size()), option, cell, isName);
        // Ended before the insert, because Qt copies a pixmap in full instead of sharing it while
        // a painter is active on it.
        on.end();
        found = drawn_.insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), *found);
}

// Everything that changes the picture has to be in the key, or one cell would show another's look.
// A bold plain "6.50" in a day cell of 76 by 44 gives "76x44d6.500b" and then the separator, which
// keeps the end of the first line apart from the start of the second.
QString StaffHoursDelegate::lookKey(const HoursCell& cell, bool isName, const QSize& size)
{
    const auto line = [](const CellLine& shown) {
        return shown.text + QChar(u'0' + int(shown.ink)) + QChar(shown.bold ? u'b' : u'r');
    };
    return QString::number(size.width()) + u'x' + QString::number(size.height()) + (isName ? u'n' : u'd') + line(cell.first)
        + u'\x1f' + (cell.second ? line(*cell.second) : QString());
}

// Leaves room for two lines even when the cell has one, so that the rows are equally high.
QSize StaffHoursDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const CellFonts& fonts = fontsFor(option.font);
    return {kDayColumnWidth, fonts.plainMetrics().height() + fonts.smallMetrics().height() + 2 * kRowPadding};
}

// Keeps the fonts of the last font asked for. The reference returned holds only until a call with
// another font replaces them.
const CellFonts& StaffHoursDelegate::fontsFor(const QFont& font) const
{
    if (!fonts_ || fonts_->base() != font)
        fonts_.emplace(font);
    return *fonts_;
}

StaffHoursGrid::StaffHoursGrid(StaffHoursModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("staffHoursGrid"));
    setModel(model_);
    setItemDelegate(new StaffHoursDelegate(this));
    setUpStaffGrid(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = horizontalHeader();
    // Needs the model set first, as the section must exist. The name column takes the width the
    // other columns leave.
    header->setSectionResizeMode(StaffHoursModel::name, QHeaderView::Stretch);
    header->setDefaultSectionSize(kDayColumnWidth);
    header->setMinimumSectionSize(kDayColumnWidth);
    verticalHeader()->setDefaultSectionSize(
        fontMetrics().height() + QFontMetrics(smallerCellFont(font())).height() + 2 * kRowPadding);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

QRect StaffHoursGrid::cellRect(int row, int column) const { return visualRect(model_->index(row, column)); }

} // namespace ravelin::staff
