/*
 * Lays out, paints and hit-tests a list of group headers and editable items, with the cells drawn
 * by a delegate rather than built from widgets. Painting and clicking both go through
 * MaxColumns::lay and maxPartRect, so a drawn button and its click area coincide. A click only
 * emits the item's index and the part; applyMaxPart is what alters the edited fields. The model
 * points at a list owned elsewhere, so after an item changes, itemChanged or allItemsChanged has
 * to be called for the views to repaint.
 */
#include "screens/restock/max_item_list.h"

#include "design/material_icons.h"
#include "design/widgets/material_icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace ravelin::restock {

namespace {

constexpr int kButton = 22;
const QColor kAmber(0xFF, 0xA0, 0x00);

// The amber at 15 percent opacity, so that the row's text stays readable over it.
QColor changedWash()
{
    QColor wash = kAmber;
    wash.setAlphaF(0.15);
    return wash;
}

// Both buttons of a stepper map to the same column. cellCount stands for no column, and
// maxPartRect tests for it.
MaxColumns::Cell cellOf(MaxPart part)
{
    switch (part) {
    case MaxPart::minStockMinus:
    case MaxPart::minStockPlus:
        return MaxColumns::minStock;
    case MaxPart::maxNormalMinus:
    case MaxPart::maxNormalPlus:
        return MaxColumns::maxNormal;
    case MaxPart::maxChristmasMinus:
    case MaxPart::maxChristmasPlus:
        return MaxColumns::maxChristmas;
    case MaxPart::validated:
        return MaxColumns::validated;
    case MaxPart::none:
        break;
    }
    return MaxColumns::cellCount;
}

bool isMinus(MaxPart part)
{
    return part == MaxPart::minStockMinus || part == MaxPart::maxNormalMinus || part == MaxPart::maxChristmasMinus;
}

// Draws with the painter's current font, so the caller must have set the icon font. It also
// changes the pen, which text drawn afterwards has to set again.
void drawGlyph(QPainter* painter, const QRect& rect, const QString& name, const QColor& colour)
{
    const char32_t code = materialCodePoint(name);
    painter->setPen(colour);
    painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
}

} // namespace

// The product column takes what the others leave. They add up to 550, so a width of 900 gives it
// 900 - 550 - 8 = 342 and the cells run from 4 to 896, a margin of 4 on each side. Below 698 it
// stays at 140 and the last columns pass the right edge.
MaxColumns MaxColumns::lay(int totalWidth)
{
    MaxColumns columns;
    std::array<int, cellCount> widths{0, 130, 112, 112, 112, 84};
    int fixed = 0;
    for (const int w : widths)
        fixed += w;
    widths[product] = std::max(140, totalWidth - fixed - 8);
    int x = 4;
    for (size_t c = 0; c < widths.size(); ++c) {
        columns.left[c] = x;
        columns.width[c] = widths[c];
        x += widths[c];
    }
    return columns;
}

QRect MaxColumns::cell(Cell cell, const QRect& row) const
{
    return QRect(row.left() + left[size_t(cell)], row.top(), width[size_t(cell)], row.height());
}

// For a cell starting at 100 and 112 wide, the minus starts at 106 and the plus at 211 - 6 - 22 =
// 183, which leaves the middle for the figure. A part without a column gives an empty rectangle,
// which contains no point.
QRect maxPartRect(const MaxColumns& columns, const QRect& row, MaxPart part)
{
    const MaxColumns::Cell cell = cellOf(part);
    if (cell == MaxColumns::cellCount)
        return {};
    const QRect area = columns.cell(cell, row);
    if (part == MaxPart::validated)
        return QRect(area.center().x() - 11, area.center().y() - 11, 22, 22);
    const int y = area.top() + 4;
    return isMinus(part) ? QRect(area.left() + 6, y, kButton, kButton)
                         : QRect(area.right() - 6 - kButton, y, kButton, kButton);
}

// Returns whether the item changed. The minimum stock moves within 0 to 999 and both maximums
// within 1 to 99. A value already outside is not pulled in: a maximum of 120 refuses plus, while
// minus takes it to 119. The limits appear again in the delegate's paint and must be changed
// together.
bool applyMaxPart(MaxItem& item, MaxPart part)
{
    switch (part) {
    case MaxPart::minStockMinus:
        if (item.editedMinStock <= 0)
            return false;
        --item.editedMinStock;
        return true;
    case MaxPart::minStockPlus:
        if (item.editedMinStock >= 999)
            return false;
        ++item.editedMinStock;
        return true;
    case MaxPart::maxNormalMinus:
        if (item.editedMaxNormal <= 1)
            return false;
        --item.editedMaxNormal;
        return true;
    case MaxPart::maxNormalPlus:
        if (item.editedMaxNormal >= 99)
            return false;
        ++item.editedMaxNormal;
        return true;
    case MaxPart::maxChristmasMinus:
        if (item.editedMaxDecember <= 1)
            return false;
        --item.editedMaxDecember;
        return true;
    case MaxPart::maxChristmasPlus:
        if (item.editedMaxDecember >= 99)
            return false;
        ++item.editedMaxDecember;
        return true;
    // A toggle has no limit, so it counts as a change every time.
    case MaxPart::validated:
        item.editedValidated = !item.editedValidated;
        return true;
    case MaxPart::none:
        break;
    }
    return false;
}

MaxItemModel::MaxItemModel(QObject* parent) : QAbstractListModel(parent) {}

// Keeps the pointer without copying the list, so the list must outlive its use here, and show is
// needed again when items are added, removed or reordered.
void MaxItemModel::show(const QList<MaxItem>* items, QList<MaxRow> rows)
{
    beginResetModel();
    items_ = items;
    rows_ = std::move(rows);
    // Maps items back to rows, with -1 for an item that has no row. With three items and the rows
    // header, item 2, item 0, the map becomes 2, -1, 1. Should an item appear twice, the later row
    // wins.
    rowOfItem_.assign(items ? size_t(items->size()) : 0, -1);
    for (int r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].header && rows_[r].item >= 0 && size_t(rows_[r].item) < rowOfItem_.size())
            rowOfItem_[size_t(rows_[r].item)] = r;
    }
    endResetModel();
}

void MaxItemModel::itemChanged(int item)
{
    const int row = rowOfItem(item);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// The test for empty rows keeps index(-1) out of the signal. Unlike a reset, this leaves the
// view's selection and scroll position alone.
void MaxItemModel::allItemsChanged()
{
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

// Gives null for header rows, for a row out of range and before a list is set; the delegate relies
// on that to tell which rows react to clicks. The pointer leads into the owner's list and must not
// be kept across changes to it.
const MaxItem* MaxItemModel::itemAt(int row) const
{
    if (!items_ || row < 0 || row >= rows_.size() || rows_[row].header)
        return nullptr;
    return &(*items_)[rows_[row].item];
}

int MaxItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// The delegate paints from the rows and items directly, so this text is not what is drawn; views
// still use it, for example for keyboard search.
QVariant MaxItemModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    const MaxRow& row = rows_[idx.row()];
    if (row.header)
        return row.group;
    const MaxItem* item = itemAt(idx.row());
    return item ? item->product->title : QString();
}

MaxItemDelegate::MaxItemDelegate(const MaxItemModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

// The fonts are kept between rows and made anew only when the view's font differs from the one
// they were derived from. The returned reference holds until the next call with another font.
const MaxItemDelegate::Fonts& MaxItemDelegate::fontsFor(const QFont& base) const
{
    if (!fonts_ || fonts_->base != base) {
        Fonts made{base, base, base, base, ui::materialIconFont(20)};
        made.bold.setBold(true);
        made.figure.setWeight(QFont::DemiBold);
        made.note.setItalic(true);
        made.note.setPointSizeF(base.pointSizeF() * 0.75);
        fonts_ = std::move(made);
    }
    return *fonts_;
}

// Headers and items share one height, and the columns are fitted to whatever width the view gives.
QSize MaxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kRowHeight);
}

// Each way out restores the painter, because the view goes on to use it for the next row.
void MaxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect& rect = option.rect;
    const QPalette& palette = option.palette;
    const MaxRow& row = model_->rowAt(index.row());
    painter->save();
    const Fonts& fonts = fontsFor(option.font);
    if (row.header) {
        painter->fillRect(rect, palette.color(QPalette::AlternateBase));
        painter->setFont(fonts.bold);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, row.group);
        painter->restore();
        return;
    }
    const MaxItem* item = model_->itemAt(index.row());
    if (!item) {
        painter->restore();
        return;
    }
    // The wash goes down first, since anything painted before it would be tinted.
    const bool changed = shouldSave(*item);
    if (changed)
        painter->fillRect(rect, changedWash());
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const MaxColumns columns = MaxColumns::lay(rect.width());

    QRect title = columns.cell(MaxColumns::product, rect).adjusted(4, 0, -4, 0);
    painter->setFont(fonts.base);
    if (changed) {
        painter->setFont(fonts.bold);
        painter->setPen(kAmber);
        const QString dot = QStringLiteral("\u2022 ");
        painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft, dot);
        // The dot's width is measured while the bold font is still set, because the metrics follow
        // the painter's current font. The title then starts after the dot and is elided to the
        // narrower space.
        title.setLeft(title.left() + painter->fontMetrics().horizontalAdvance(dot));
        painter->setFont(fonts.base);
    }
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(item->product->title, Qt::ElideRight, title.width()));
    painter->drawText(columns.cell(MaxColumns::type, rect).adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
        item->product->productType.value_or(QStringLiteral("\u2014")));

    // The note marks figures that come neither from levels set on the product nor from an edit, so
    // it goes away once the item is edited.
    const bool showDefault = !levelsSet(*item->product) && unedited(*item);
    struct Stepper {
        MaxColumns::Cell cell;
        qint64 value;
        MaxPart minus;
        MaxPart plus;
        qint64 low;
        qint64 high;
    };
    // The last two numbers are the limits that applyMaxPart enforces, so a glyph is drawn in the
    // disabled colour exactly when its tap would be refused.
    const std::array<Stepper, 3> steppers{
        Stepper{MaxColumns::minStock, item->editedMinStock, MaxPart::minStockMinus, MaxPart::minStockPlus, 0, 999},
        Stepper{MaxColumns::maxNormal, item->editedMaxNormal, MaxPart::maxNormalMinus, MaxPart::maxNormalPlus, 1, 99},
        Stepper{MaxColumns::maxChristmas, item->editedMaxDecember, MaxPart::maxChristmasMinus, MaxPart::maxChristmasPlus,
            1, 99}};
    const QColor enabled = palette.color(QPalette::ButtonText);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    painter->setFont(fonts.icons);
    // The steppers are gone through once per font, icons first, then figures, then notes, so the
    // font is switched once for each pass instead of for each cell.
    for (const Stepper& s : steppers) {
        drawGlyph(painter, maxPartRect(columns, rect, s.minus), QStringLiteral("remove"), s.value > s.low ? enabled : disabled);
        drawGlyph(painter, maxPartRect(columns, rect, s.plus), QStringLiteral("add"), s.value < s.high ? enabled : disabled);
    }
    painter->setFont(fonts.figure);
    painter->setPen(palette.color(QPalette::Text));
    for (const Stepper& s : steppers) {
        const QRect area = columns.cell(s.cell, rect);
        // The figure uses the same top offset and height as the buttons, which puts it level with
        // them and leaves the bottom of the cell for the note.
        painter->drawText(QRect(area.left(), area.top() + 4, area.width(), kButton), Qt::AlignCenter, QString::number(s.value));
    }
    if (showDefault) {
        painter->setFont(fonts.note);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        for (const Stepper& s : steppers) {
            const QRect area = columns.cell(s.cell, rect);
            painter->drawText(QRect(area.left(), area.bottom() - 16, area.width(), 14), Qt::AlignCenter,
                QStringLiteral("default"));
        }
    }
    painter->setFont(fonts.base);
    QStyleOptionButton box;
    // The drawn box is 3 smaller on each side than its click area, 16 within 22, so a tap just
    // beside it still counts.
    box.rect = maxPartRect(columns, rect, MaxPart::validated).adjusted(3, 3, -3, -3);
    box.state = QStyle::State_Enabled | (item->editedValidated ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    painter->restore();
}

// A double click is handled like a release, so the second of two quick clicks on a button takes
// effect as well. Returning false leaves the event to the view's usual handling.
bool MaxItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !model_->itemAt(index.row()))
        return false;
    // The columns are laid out from the same width as in paint; any other width would move the
    // click areas away from the drawn buttons.
    const MaxColumns columns = MaxColumns::lay(option.rect.width());
    for (const MaxPart part : {MaxPart::minStockMinus, MaxPart::minStockPlus, MaxPart::maxNormalMinus,
             MaxPart::maxNormalPlus, MaxPart::maxChristmasMinus, MaxPart::maxChristmasPlus, MaxPart::validated}) {
        if (maxPartRect(columns, option.rect, part).contains(mouse->position().toPoint())) {
            // Sends the item's position in the list rather than the row, since headers and
            // filtering make the two differ. The item itself is left as it was.
            emit partTapped(model_->rowAt(index.row()).item, part);
            return true;
        }
    }
    return false;
}

} // namespace ravelin::restock
