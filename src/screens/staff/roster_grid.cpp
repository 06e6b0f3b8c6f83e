#include "screens/staff/roster_grid.h"

#include "design/widgets/theme.h"
#include "screens/staff/roster_model.h"
#include "screens/staff/staff_grid.h"

#include <QHeaderView>
#include <QPainter>

namespace ravelin::staff {

namespace {

constexpr int kRosterDayWidth = 104;
constexpr int kRosterNameWidth = 170;
constexpr int kCellPadding = 4;
constexpr int kBoxGap = 3;

QFont smallerFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

int boxHeight(const QFont& font, bool withBreak)
{
    return QFontMetrics(font).height() + (withBreak ? QFontMetrics(smallerFont(font)).height() : 0) + 4;
}

} // namespace

void RosterCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const RosterModel*>(index.model());
    const RosterShiftCell& cell = model->cell(index.row(), index.column());
    const QPalette& palette = option.palette;
    const StatusTheme theme = design::statusThemeOf(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (cell.background)
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), statusTint(theme, *cell.background));
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const bool isName = index.column() == RosterModel::name;
    QRect inner = option.rect.adjusted(isName ? 10 : kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
    const Qt::Alignment align = isName ? Qt::AlignLeft : Qt::AlignHCenter;
    const QFont small = smallerFont(option.font);
    int y = inner.top();
    if (!cell.text.isEmpty()) {
        QFont font = option.font;
        font.setBold(cell.bold);
        const QFontMetrics metrics(font);
        QColor colour = palette.color(QPalette::Text);
        if (cell.tone)
            colour = statusForeground(theme, *cell.tone);
        else if (cell.muted)
            colour = palette.color(QPalette::PlaceholderText);
        painter->setFont(font);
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
    for (const ShiftBox& box : cell.shifts) {
        const int height = boxHeight(option.font, !box.breakText.isEmpty());
        const QRectF frame(inner.left() + 0.5, y + 0.5, inner.width() - 1, height - 1);
        painter->setPen(QPen(statusBorder(theme, StatusTone::info), 1));
        painter->setBrush(statusTint(theme, StatusTone::info));
        painter->drawRoundedRect(frame, 5, 5);
        painter->setPen(statusForeground(theme, StatusTone::info));
        painter->setFont(option.font);
        const int lineHeight = QFontMetrics(option.font).height();
        painter->drawText(QRect(inner.left(), y + 2, inner.width(), lineHeight), Qt::AlignCenter, box.times);
        if (!box.breakText.isEmpty()) {
            painter->setFont(small);
            painter->drawText(QRect(inner.left(), y + 2 + lineHeight, inner.width(), QFontMetrics(small).height()),
                Qt::AlignCenter, box.breakText);
        }
        y += height + kBoxGap;
    }
    if (!cell.detail.isEmpty()) {
        painter->setFont(small);
        painter->setPen(cell.detailTone ? statusForeground(theme, *cell.detailTone) : palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(inner.left(), y, inner.width(), QFontMetrics(small).height()), align | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(cell.detail, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

QSize RosterCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const RosterModel*>(index.model());
    const RosterShiftCell& cell = model->cell(index.row(), index.column());
    int height = 2 * kCellPadding;
    if (!cell.text.isEmpty())
        height += QFontMetrics(option.font).height() + (cell.chip ? 4 : 0) + kBoxGap;
    for (const ShiftBox& box : cell.shifts)
        height += boxHeight(option.font, !box.breakText.isEmpty()) + kBoxGap;
    if (!cell.detail.isEmpty())
        height += QFontMetrics(smallerFont(option.font)).height();
    return {index.column() == RosterModel::name ? kRosterNameWidth : kRosterDayWidth, height};
}

RosterGrid::RosterGrid(RosterModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("rosterGrid"));
    setModel(model_);
    setItemDelegate(new RosterCellDelegate(this));
    setUpStaffGrid(this);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* header = horizontalHeader();
    header->setDefaultSectionSize(kRosterDayWidth);
    header->resizeSection(RosterModel::name, kRosterNameWidth);
    connect(model_, &QAbstractItemModel::modelReset, this,
        [this] { horizontalHeader()->resizeSection(RosterModel::name, kRosterNameWidth); });
}

QRect RosterGrid::cellRect(int row, int column) const { return visualRect(model_->index(row, column)); }

} // namespace ravelin::staff
