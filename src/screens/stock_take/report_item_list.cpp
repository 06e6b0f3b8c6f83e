/*
 * Feeds and draws the flat list of a report's items. show() splits the records into ready, applied
 * and pending groups and stores them as rows, with a heading row before each of the last two; the
 * delegate then sizes and paints a row by its kind. Ticks, sales and final quantities come from
 * the Shown value kept beside the rows. A click on a tick box changes nothing here: it only emits
 * toggled, and the box is drawn from the selection in Shown.
 */
#include "screens/stock_take/report_item_list.h"

#include "design/widgets/material_icon.h"

#include <QMouseEvent>
#include <QPainter>

namespace ravelin::stock_take {

namespace {

// Pixel sizes. kCell is the width of one number column and kDifference that of the difference at
// the right edge; paint() derives the title's room from both.
constexpr int kRowHeight = 52;
constexpr int kHeadingHeight = 34;
constexpr int kCell = 48;
constexpr int kDifference = 44;
const QString kDash = QStringLiteral("\u2014");

// Two decimals, so 3.5 shows as £3.50; the dash keeps a missing amount apart from £0.00.
QString pounds(const std::optional<double>& amount)
{
    return amount ? QStringLiteral("\u00A3") + QString::number(*amount, 'f', 2) : kDash;
}

} // namespace

// Counted, with the correction still to be applied; show() puts these first, and only they get a
// tick box.
bool isReady(const StockTakeItem& item) { return item.status == StockTakeItemStatus::counted && !item.correctionApplied; }

// A missing count is taken as 0. Counted 3 of 5 is short, 5 of 5 is not.
bool isShort(const StockTakeItem& item) { return isReady(item) && item.countedQty.value_or(0) < item.expectedQty; }

void ReportItemModel::show(const StockTakeItems& items, Shown shown)
{
    QList<Row> ready;
    QList<Row> applied;
    QList<Row> pending;
    // An item that meets none of the three tests gets no row. Within a group the records keep
    // their order.
    for (const StockTakeItemRecord& record : items.records()) {
        if (isReady(*record))
            ready.append({Kind::ready, record});
        if (record->correctionApplied)
            applied.append({Kind::applied, record});
        if (record->status == StockTakeItemStatus::pending)
            pending.append({Kind::pending, record});
    }
    QList<Row> rows = std::move(ready);
    // An empty group gets no heading. The heading row has no item, so it carries the group's size
    // for its text.
    if (!applied.isEmpty()) {
        rows.append({Kind::appliedHeading, nullptr, applied.size()});
        rows.append(applied);
    }
    if (!pending.isEmpty()) {
        rows.append({Kind::pendingHeading, nullptr, pending.size()});
        rows.append(pending);
    }
    // Rows and Shown change inside one reset, so a view does not pair new rows with an old
    // selection or old sales figures.
    beginResetModel();
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    endResetModel();
}

int ReportItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ReportItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    const Row& r = rows_[index.row()];
    switch (r.kind) {
    case Kind::appliedHeading:
        return QStringLiteral("Applied corrections (%1)").arg(r.count);
    case Kind::pendingHeading:
        return QStringLiteral("Still pending (%1)").arg(r.count);
    default:
        return r.item->productTitle;
    }
}

// Shared by paint() and editorEvent(), so the box drawn and the box clicked stay in one place;
// both must pass the full row, not the inset one. A row 52 high at the origin puts the box's
// corner at 12, 15.
QRect ReportItemDelegate::tickRect(const QRect& row) { return {row.left() + 12, row.center().y() - 10, 20, 20}; }

QString ReportItemDelegate::differenceText(const StockTakeItem& item)
{
    if (!item.countedQty)
        return kDash;
    const qint64 difference = *item.countedQty - item.expectedQty;
    // The minus comes with the number: 7 counted of 10 gives -3, and 10 of 10 gives +0.
    return difference < 0 ? QString::number(difference) : QStringLiteral("+") + QString::number(difference);
}

QList<std::pair<QString, QString>> ReportItemDelegate::cells(
    const StockTakeItem& item, const ReportItemModel::Shown& shown, bool ready)
{
    QList<std::pair<QString, QString>> cells{{QStringLiteral("Exp"), QString::number(item.expectedQty)},
        {QStringLiteral("Count"), item.countedQty ? QString::number(*item.countedQty) : kDash}};
    if (ready && shown.reconciled) {
        cells.append({QStringLiteral("Sold"), QString::number(shown.sold.value(item.variantId, 0))});
        // A lookup that can tell a final quantity of 0 from no entry: 0 must show as 0, and only a
        // missing entry falls back to the count.
        const auto final = shown.finalQtys.constFind(item.variantId);
        cells.append({QStringLiteral("Final"), final != shown.finalQtys.constEnd() ? QString::number(*final)
                : item.countedQty                                               ? QString::number(*item.countedQty)
                                                                                : kDash});
    }
    if (shown.costAndPrice) {
        cells.append({QStringLiteral("Price"), pounds(item.retailPrice)});
        cells.append({QStringLiteral("Cost"), pounds(item.unitCost)});
    }
    return cells;
}

QSize ReportItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast holds only while the view uses this model directly; a proxy model in between would
    // break it.
    const auto* model = static_cast<const ReportItemModel*>(index.model());
    const auto kind = model->row(index.row()).kind;
    const bool heading = kind == ReportItemModel::Kind::appliedHeading || kind == ReportItemModel::Kind::pendingHeading;
    return {option.rect.width(), heading ? kHeadingHeight : kRowHeight};
}

void ReportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const ReportItemModel*>(index.model());
    const ReportItemModel::Row& row = model->row(index.row());
    const QPalette& palette = option.palette;
    const QColor muted = palette.color(QPalette::PlaceholderText);
    QRect rect = option.rect.adjusted(8, 0, -8, 0);
    // The heading branch returns early, so it needs its own restore() to match this save().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    if (row.kind == ReportItemModel::Kind::appliedHeading || row.kind == ReportItemModel::Kind::pendingHeading) {
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(row.kind == ReportItemModel::Kind::pendingHeading ? muted : palette.color(QPalette::Text));
        painter->drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        painter->restore();
        return;
    }
    const StockTakeItem& item = *row.item;
    const bool ready = row.kind == ReportItemModel::Kind::ready;
    if (ready) {
        QStyleOptionButton box;
        box.rect = tickRect(option.rect);
        box.state = QStyle::State_Enabled
            | (model->shown().selection.contains(item.variantId) ? QStyle::State_On : QStyle::State_Off);
        option.widget->style()->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
    } else if (item.correctionApplied) {
        ui::materialIcon(QStringLiteral("check_circle"), QColor(0x43, 0xA0, 0x47), 20).paint(painter, tickRect(option.rect));
    }

    const QList<std::pair<QString, QString>> cells = ReportItemDelegate::cells(item, model->shown(), ready);
    // The layout runs from the right: the difference, the number cells, then what is left for the
    // title. In a row 400 wide with 4 cells, rect runs from 8 to 391, numbersLeft is 155, left is
    // 44 and the title gets 103. In a narrow row the width stops at 0.
    const int numbersLeft = rect.right() - kDifference - int(cells.size()) * kCell;
    const int left = rect.left() + 36;
    const int width = std::max(0, numbersLeft - left - 8);
    QFont title = font;
    title.setPointSize(13);
    title.setWeight(QFont::DemiBold);
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(left, rect.top() + 6, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(item.productTitle, Qt::ElideRight, width));
    QFont small = font;
    small.setPointSize(9);
    painter->setFont(small);
    QString subtitle = item.variantTitle;
    if (item.sku)
        subtitle += QStringLiteral(" \u00B7 ") + *item.sku;
    painter->drawText(QRect(left, rect.top() + 28, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, width));

    QFont value = font;
    value.setPointSize(13);
    value.setWeight(QFont::DemiBold);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The cell is split in half: its name sits at the bottom of the upper half and its value
        // at the top of the lower, so the two meet in the middle.
        const QRect cell(numbersLeft + int(i) * kCell, rect.top() + 4, kCell, rect.height() - 8);
        painter->setFont(small);
        painter->setPen(muted);
        painter->drawText(cell.adjusted(0, 0, 0, -cell.height() / 2), Qt::AlignHCenter | Qt::AlignBottom, cells[i].first);
        painter->setFont(value);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(cell.adjusted(0, cell.height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, cells[i].second);
    }
    QFont bold = font;
    bold.setPointSize(13);
    bold.setBold(true);
    painter->setFont(bold);
    // An exact or missing count keeps the plain text colour.
    QColor colour = palette.color(QPalette::Text);
    if (item.countedQty && *item.countedQty < item.expectedQty)
        colour = QColor(0xD3, 0x2F, 0x2F);
    else if (item.countedQty && *item.countedQty > item.expectedQty)
        colour = QColor(0x43, 0xA0, 0x47);
    painter->setPen(colour);
    painter->drawText(QRect(rect.right() - kDifference, rect.top(), kDifference, rect.height()),
        Qt::AlignRight | Qt::AlignVCenter, differenceText(item));
    painter->restore();
}

bool ReportItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    const ReportItemModel::Row& row = static_cast<const ReportItemModel*>(model)->row(index.row());
    // The target reaches 6 pixels past the box on each side, so a box drawn 20 by 20 takes clicks
    // over 32 by 32.
    if (row.kind != ReportItemModel::Kind::ready
        || !tickRect(option.rect).adjusted(-6, -6, 6, 6).contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return false;
    emit toggled(row.item->variantId);
    return true;
}

} // namespace ravelin::stock_take
