/*
 * Lays out, paints and hit-tests the rows of the restock suggestion list, and works out what a tap
 * does to a line. TileColumns::lay sets the columns for a row width and tilePartRect derives from
 * them where a part lies, for painting and hit testing alike. The delegate only reports a tap
 * through partTapped. applyTilePart is the step that writes to a SuggestedItem, and lineChanged
 * must follow to have the row repainted. The model borrows the lines and the index, so show has to
 * run again when lines are added, removed or regrouped.
 */
#include "screens/restock/suggestion_tile.h"

#include "design/material_icons.h"
#include "design/widgets/material_icon.h"
#include "screens/restock/reorder_button.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

namespace ravelin::restock {

namespace {

// Two buttons, the box and a gap of 4 on both sides of it: 20 + 4 + 32 + 4 + 20 = 80. controlRects
// writes the gaps as literals, so a changed size or gap must be carried over here, or the control
// sits off centre.
constexpr int kControlWidth = 80;
constexpr int kButton = 20;
constexpr int kBox = 32;
constexpr int kInfo = 14;

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kAmber(0xFF, 0xA0, 0x00);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kUnsavedTint(0xFF, 0xEC, 0xB3);

QColor sectionColour(SuggestionSection section)
{
    switch (section) {
    case SuggestionSection::outOfStock:
        return kRed;
    case SuggestionSection::recentlySold:
        return kOrange;
    case SuggestionSection::belowMinStock:
        return kAmber;
    case SuggestionSection::manual:
        return kBlue;
    }
    return kBlue;
}

QString sectionIcon(SuggestionSection section)
{
    switch (section) {
    case SuggestionSection::outOfStock:
        return QStringLiteral("warning");
    case SuggestionSection::recentlySold:
        return QStringLiteral("trending_up");
    case SuggestionSection::belowMinStock:
        return QStringLiteral("arrow_downward");
    case SuggestionSection::manual:
        return QStringLiteral("playlist_add_check");
    }
    return {};
}

QString glyph(const QString& name)
{
    const char32_t code = materialCodePoint(name);
    return QString::fromUcs4(&code, 1);
}

void drawGlyph(QPainter* painter, const QRect& rect, const QString& name, const QColor& colour, int pixelSize)
{
    // The icon font and pen are undone on return, so callers can go on with the text font they
    // had.
    painter->save();
    painter->setFont(ui::materialIconFont(pixelSize));
    painter->setPen(colour);
    painter->drawText(rect, Qt::AlignCenter, glyph(name));
    painter->restore();
}

bool unsaved(const SuggestedItem& line)
{
    // A line whose maximum was null counts as unsaved even when no number was edited, because the
    // default on show is not stored yet.
    return line.maxWasNull || line.editedMaxNormal != line.originalMaxNormal
        || line.editedMaxDecember != line.originalMaxDecember || line.editedMinStock != line.originalMinStock;
}

struct ControlRects {
    QRect minus;
    QRect box;
    QRect plus;
};

// Centres the control in the cell. For a cell at x 0, 100 wide, center().x() is 49, so x is 9:
// minus covers 9 to 28, the box 33 to 64 and plus 69 to 88. paintTile insets the min and max cells
// equally on opposite sides, which keeps the centre, so the drawn buttons match the ones
// tilePartRect takes from the full cell.
ControlRects controlRects(const QRect& cell)
{
    const int x = cell.center().x() - kControlWidth / 2;
    const int y = cell.center().y();
    return {QRect(x, y - kButton / 2, kButton, kButton), QRect(x + kButton + 4, y - 12, kBox, 24),
        QRect(x + kButton + kBox + 8, y - kButton / 2, kButton, kButton)};
}

// Several parts share a column. TilePart::none gives cellCount, which is one past the last column
// and must not be used as an index into left or width.
TileColumns::Cell cellOf(TilePart part)
{
    switch (part) {
    case TilePart::minStockMinus:
    case TilePart::minStockPlus:
        return TileColumns::minStock;
    case TilePart::maxNormalMinus:
    case TilePart::maxNormalPlus:
    case TilePart::maxDefaultInfo:
        return TileColumns::maxNormal;
    case TilePart::maxChristmasMinus:
    case TilePart::maxChristmasPlus:
        return TileColumns::maxChristmas;
    case TilePart::transferMinus:
    case TilePart::transferPlus:
        return TileColumns::transfer;
    case TilePart::tick:
        return TileColumns::tick;
    case TilePart::reorder:
        return TileColumns::reorder;
    case TilePart::none:
        break;
    }
    return TileColumns::cellCount;
}

bool isMinus(TilePart part)
{
    return part == TilePart::minStockMinus || part == TilePart::maxNormalMinus || part == TilePart::maxChristmasMinus
        || part == TilePart::transferMinus;
}

} // namespace

// The label takes what the other columns leave, less 8 for the margins. With min and max shown the
// others add up to 644, so a row of 1000 gives a label of 1000 - 644 - 8 = 348; with them hidden
// the sum is 344 and the label gets 648. The label stays at 120 or more, so in rows narrower than
// 772 the full set of columns runs past the right edge.
TileColumns TileColumns::lay(int totalWidth, bool showMinMax)
{
    TileColumns columns;
    columns.showMinMax = showMinMax;
    // In the order of the Cell enumerators. The label's 0 keeps it out of the sum of fixed widths
    // until its real width is known.
    std::array<int, cellCount> widths{36, 0, 64, 56, 52, 100, 100, 100, 92, 44};
    // A width of 0 is what shown() takes for hidden, so tilePartRect gives no rectangle in these
    // columns and they take no taps.
    if (!showMinMax)
        widths[minStock] = widths[maxNormal] = widths[maxChristmas] = 0;
    int fixed = 0;
    for (const int w : widths)
        fixed += w;
    widths[label] = std::max(120, totalWidth - fixed - 8);
    int x = 4;
    for (size_t c = 0; c < widths.size(); ++c) {
        columns.left[c] = x;
        columns.width[c] = widths[c];
        x += widths[c];
    }
    return columns;
}

QRect TileColumns::cell(Cell cell, const QRect& row) const
{
    return QRect(row.left() + left[size_t(cell)], row.top(), width[size_t(cell)], row.height());
}

// An excluded line has no controls, which is why paintTile falls back to plain numbers for it and
// tilePartRect finds no plus or minus. Minimum stock may go down to 0, a maximum no lower than 1,
// and the transfer up to the line's own maxQuantity.
std::optional<QtyControl> tileControl(const SuggestedItem& line, TileColumns::Cell cell)
{
    if (!line.included)
        return std::nullopt;
    switch (cell) {
    case TileColumns::minStock:
        return QtyControl{line.editedMinStock, 0, 999};
    case TileColumns::maxNormal:
        return QtyControl{line.editedMaxNormal, 1, 99};
    case TileColumns::maxChristmas:
        return QtyControl{line.editedMaxDecember, 1, 99};
    case TileColumns::transfer:
        return QtyControl{line.quantity, 0, line.maxQuantity};
    default:
        return std::nullopt;
    }
}

QRect tilePartRect(const TileColumns& columns, const QRect& row, const SuggestedItem& line, TilePart part)
{
    const TileColumns::Cell cell = cellOf(part);
    // The test for cellCount has to come first, because shown() would index the width array with
    // it.
    if (cell == TileColumns::cellCount || !columns.shown(cell))
        return {};
    const QRect area = columns.cell(cell, row);
    // These two do not depend on line.included, so an excluded line can still be ticked again.
    if (part == TilePart::tick || part == TilePart::reorder)
        return QRect(area.center().x() - 12, area.center().y() - 12, 24, 24);
    if (part == TilePart::maxDefaultInfo) {
        // The mark points out a default that is not saved yet, so it needs an included line whose
        // maximum was null. In a 100 wide cell at 0, 0 it covers x 84 to 97 and y 3 to 16.
        if (!line.included || !line.maxWasNull)
            return {};
        return QRect(area.right() - kInfo - 1, area.top() + 3, kInfo, kInfo);
    }
    if (!tileControl(line, cell))
        return {};
    const ControlRects rects = controlRects(area);
    return isMinus(part) ? rects.minus : rects.plus;
}

// Changes the line in place, and leaves it untouched when it returns false. With editedMaxNormal
// at 99, maxNormalPlus gets no value from plus() and returns false, while maxNormalMinus writes
// 98.
bool applyTilePart(SuggestedItem& line, TilePart part)
{
    if (part == TilePart::tick) {
        line.included = !line.included;
        return true;
    }
    const TileColumns::Cell cell = cellOf(part);
    const std::optional<QtyControl> control = tileControl(line, cell);
    if (!control)
        return false;
    const std::optional<qint64> value = isMinus(part) ? control->minus() : control->plus();
    if (!value)
        return false;
    switch (cell) {
    case TileColumns::minStock:
        line.editedMinStock = *value;
        break;
    case TileColumns::maxNormal:
        line.editedMaxNormal = *value;
        break;
    case TileColumns::maxChristmas:
        line.editedMaxDecember = *value;
        break;
    case TileColumns::transfer:
        line.quantity = *value;
        break;
    default:
        return false;
    }
    return true;
}

SuggestionListModel::SuggestionListModel(QObject* parent) : QAbstractListModel(parent) {}

// Replaces all rows inside a model reset, so views drop what they hold of the old ones. lines and
// index are kept as pointers and must stay alive until the next call. titles and subtitles are
// looked up by the numeric value of the section, so they have to come in that order.
void SuggestionListModel::show(const QList<SuggestedItem>* lines, const SuggestionIndex* index,
    QList<SuggestionRow> rows, std::array<QString, 4> titles, std::array<QString, 4> subtitles, bool showMinMax)
{
    beginResetModel();
    lines_ = lines;
    index_ = index;
    rows_ = std::move(rows);
    titles_ = std::move(titles);
    subtitles_ = std::move(subtitles);
    showMinMax_ = showMinMax;
    rowOfLine_.assign(lines_ ? size_t(lines_->size()) : 0, -1);
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_[r].kind == SuggestionRow::Kind::line && rows_[r].line >= 0 && size_t(rows_[r].line) < rowOfLine_.size())
            rowOfLine_[size_t(rows_[r].line)] = r;
    }
    endResetModel();
}

// A line without a tile gives row -1 and no signal. dataChanged, unlike a reset, leaves the view's
// selection and scroll position alone.
void SuggestionListModel::lineChanged(int line)
{
    const int row = rowOfLine(line);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void SuggestionListModel::allLinesChanged()
{
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

// Null for headers, for rows out of range and before show has supplied lines. The pointer leads
// into the borrowed list, so it must not be kept across a change of that list's size.
const SuggestedItem* SuggestionListModel::lineAt(int row) const
{
    if (!lines_ || row < 0 || row >= rows_.size() || rows_[row].kind != SuggestionRow::Kind::line)
        return nullptr;
    return &(*lines_)[rows_[row].line];
}

int SuggestionListModel::rowOfLine(int line) const
{
    return line >= 0 && size_t(line) < rowOfLine_.size() ? rowOfLine_[size_t(line)] : -1;
}

int SuggestionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// Headers answer LineRole as well, so a caller has to check KindRole before using the number as a
// line index.
QVariant SuggestionListModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= rows_.size())
        return {};
    const SuggestionRow& row = rows_[idx.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (row.kind) {
        case SuggestionRow::Kind::section:
            return titles_[size_t(row.section)];
        case SuggestionRow::Kind::type:
            return row.type + QStringLiteral(" (") + QString::number(row.count) + QLatin1Char(')');
        case SuggestionRow::Kind::line:
            return index_ ? index_->label(row.line) : QString();
        }
        return {};
    case SubtitleRole:
        return row.kind == SuggestionRow::Kind::section ? subtitles_[size_t(row.section)] : QString();
    case KindRole:
        return int(row.kind);
    case LineRole:
        return row.line;
    default:
        return {};
    }
}

SuggestionTileDelegate::SuggestionTileDelegate(const SuggestionListModel* model, const ReorderButtons* reorder, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), reorder_(reorder)
{
}

QSize SuggestionTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kRowHeight);
}

// Rows are looked up in model_ by row number, not through the index's own model, so the view has
// to show model_ directly; a sorting or filtering proxy would pair tiles with the wrong rows.
void SuggestionTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SuggestionRow& row = model_->rowAt(index.row());
    if (row.kind == SuggestionRow::Kind::line) {
        if (const SuggestedItem* line = model_->lineAt(index.row()))
            paintTile(painter, option, *line, row.line);
        return;
    }
    paintHeader(painter, option.rect, row);
}

// A type header is one bold text, for example Gin (3), built the same way as in data(), so the two
// have to change together. A section header is a tinted band with an icon, and its title and
// subtitle each take half of the text height.
void SuggestionTileDelegate::paintHeader(QPainter* painter, const QRect& rect, const SuggestionRow& row) const
{
    painter->save();
    const QPalette palette = QApplication::palette();
    if (row.kind == SuggestionRow::Kind::type) {
        QFont font = painter->font();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(rect.adjusted(16, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
            row.type + QStringLiteral(" (") + QString::number(row.count) + QLatin1Char(')'));
        painter->restore();
        return;
    }
    const QColor colour = sectionColour(row.section);
    QColor wash = colour;
    wash.setAlphaF(0.08);
    painter->fillRect(rect, wash);
    drawGlyph(painter, QRect(rect.left() + 6, rect.top(), 28, rect.height()), sectionIcon(row.section), colour, 20);
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(colour);
    const QRect text = rect.adjusted(40, 3, -8, -3);
    painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
        model_->sectionTitle(row.section));
    QFont small = painter->font();
    small.setBold(false);
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter->setFont(small);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2),
        Qt::AlignLeft | Qt::AlignVCenter, model_->sectionSubtitle(row.section));
    painter->restore();
}

// The button colours follow the same minusEnabled and plusEnabled tests that make minus() and
// plus() return nothing, so a greyed button is one that applyTilePart refuses.
void SuggestionTileDelegate::paintControl(
    QPainter* painter, const QRect& cell, const QtyControl& control, const QPalette& palette) const
{
    const ControlRects rects = controlRects(cell);
    const QColor enabled = palette.color(QPalette::ButtonText);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    drawGlyph(painter, rects.minus, QStringLiteral("remove_circle_outline"), control.minusEnabled() ? enabled : disabled, 20);
    drawGlyph(painter, rects.plus, QStringLiteral("add_circle_outline"), control.plusEnabled() ? enabled : disabled, 20);
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawRoundedRect(rects.box, 4, 4);
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(rects.box, Qt::AlignCenter, QString::number(control.value));
    painter->restore();
}

void SuggestionTileDelegate::paintTile(
    QPainter* painter, const QStyleOptionViewItem& option, const SuggestedItem& line, int lineIndex) const
{
    const QRect& rect = option.rect;
    const TileColumns columns = TileColumns::lay(rect.width(), model_->showMinMax());
    const QPalette& palette = option.palette;
    painter->save();
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    QStyleOptionButton tick;
    tick.rect = tilePartRect(columns, rect, line, TilePart::tick).adjusted(4, 4, -4, -4);
    tick.state = QStyle::State_Enabled | (line.included ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, option.widget);

    painter->setPen(palette.color(QPalette::Text));
    const QRect labelRect = columns.cell(TileColumns::label, rect).adjusted(4, 0, -4, 0);
    const QString label = model_->suggestionIndex() ? model_->suggestionIndex()->label(lineIndex) : QString();
    painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(label, Qt::ElideRight, labelRect.width()));
    painter->drawText(columns.cell(TileColumns::storage, rect), Qt::AlignCenter, QString::number(line.fromStock));
    painter->drawText(columns.cell(TileColumns::shop, rect), Qt::AlignCenter, QString::number(line.toStock));
    // A line without a sold quantity shows an empty cell, which keeps it apart from one that sold
    // 0.
    painter->drawText(columns.cell(TileColumns::sold, rect), Qt::AlignCenter,
        line.soldQty ? QString::number(*line.soldQty) : QString());

    if (columns.showMinMax) {
        // One edited value tints all three cells, because unsaved looks at the line as a whole.
        // Excluded lines are not tinted, whatever their values.
        const bool tinted = line.included && unsaved(line);
        for (const TileColumns::Cell cell : {TileColumns::minStock, TileColumns::maxNormal, TileColumns::maxChristmas}) {
            const QRect area = columns.cell(cell, rect).adjusted(1, 2, -1, -2);
            if (tinted)
                painter->fillRect(area, kUnsavedTint);
            if (const std::optional<QtyControl> control = tileControl(line, cell)) {
                paintControl(painter, area, *control, palette);
            } else {
                const qint64 value = cell == TileColumns::minStock ? line.editedMinStock
                    : cell == TileColumns::maxNormal               ? line.editedMaxNormal
                                                                   : line.editedMaxDecember;
                painter->setPen(palette.color(QPalette::PlaceholderText));
                painter->drawText(area, Qt::AlignCenter, QString::number(value));
            }
        }
        // Painted after the cells so that it lies on top of the tint and of the plus button, which
        // it partly overlaps.
        const QRect info = tilePartRect(columns, rect, line, TilePart::maxDefaultInfo);
        if (!info.isEmpty())
            drawGlyph(painter, info, QStringLiteral("info"), kAmber, kInfo);
    }
    if (const std::optional<QtyControl> transfer = tileControl(line, TileColumns::transfer))
        paintControl(painter, columns.cell(TileColumns::transfer, rect), *transfer, palette);

    const ReorderButtons::Look look = reorder_ ? reorder_->look(line) : ReorderButtons::Look::unmapped;
    const QRect cart = tilePartRect(columns, rect, line, TilePart::reorder);
    switch (look) {
    case ReorderButtons::Look::unmapped:
        drawGlyph(painter, cart, QStringLiteral("add_shopping_cart"), palette.color(QPalette::Disabled, QPalette::Text), 20);
        break;
    case ReorderButtons::Look::inCart:
        drawGlyph(painter, cart, QStringLiteral("shopping_cart"), palette.color(QPalette::Highlight), 20);
        break;
    case ReorderButtons::Look::add:
        drawGlyph(painter, cart, QStringLiteral("add_shopping_cart"), palette.color(QPalette::Text), 20);
        break;
    }
    painter->restore();
}

// Lays the columns out again, so row must be the rectangle the tile was painted in. A part that is
// not shown has an empty rectangle, which contains no point. The order matters where parts
// overlap: in a 100 wide, 46 high cell the point x 86, y 14 lies in both the info mark and
// maxNormalPlus, and the mark wins because it is tested first.
TilePart SuggestionTileDelegate::partAt(const QRect& row, const QPoint& point, const SuggestedItem& line) const
{
    const TileColumns columns = TileColumns::lay(row.width(), model_->showMinMax());
    for (const TilePart part : {TilePart::tick, TilePart::maxDefaultInfo, TilePart::minStockMinus, TilePart::minStockPlus,
             TilePart::maxNormalMinus, TilePart::maxNormalPlus, TilePart::maxChristmasMinus, TilePart::maxChristmasPlus,
             TilePart::transferMinus, TilePart::transferPlus, TilePart::reorder}) {
        if (tilePartRect(columns, row, line, part).contains(point))
            return part;
    }
    return TilePart::none;
}

// Returns false for headers, empty space and the info mark, which has a tooltip but no action. The
// signal carries the line's index in the list, not the row. A disabled button is reported too,
// since partAt does not look at the bounds; applyTilePart is what turns it down.
bool SuggestionTileDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const SuggestedItem* line = model_->lineAt(index.row());
    if (!line)
        return false;
    const TilePart part = partAt(option.rect, mouse->position().toPoint(), *line);
    if (part == TilePart::none || part == TilePart::maxDefaultInfo)
        return false;
    emit partTapped(model_->rowAt(index.row()).line, part);
    return true;
}

bool SuggestionTileDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const SuggestedItem* line = model_->lineAt(index.row());
    if (!line || !event)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TilePart part = partAt(option.rect, event->pos(), *line);
    if (part == TilePart::reorder && reorder_) {
        QToolTip::showText(event->globalPos(), ReorderButtons::tooltip(reorder_->look(*line)), view);
        return true;
    }
    if (part == TilePart::maxDefaultInfo) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Default \u2014 will be saved to Shopify"), view);
        return true;
    }
    // Over the rest of a tile, a tooltip left from the cart or the info mark is taken down and the
    // event counts as handled.
    QToolTip::hideText();
    return true;
}

} // namespace ravelin::restock
