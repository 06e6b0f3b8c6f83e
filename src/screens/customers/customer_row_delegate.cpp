/*
 * Paints a customer row straight from the model's roles, with no widget per row. The padded area
 * is split into a square at the left for the badge or check box, a middle for name and subtitle,
 * and a right column of fixed width for three lines. sizeHint() has to leave height for those
 * three lines, because paint() centres them without checking that they fit.
 */
#include "screens/customers/customer_row_delegate.h"

#include "screens/customers/customer_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace ravelin::customers {

namespace {

constexpr int kPadding = 10;
constexpr int kBadge = 36;
constexpr int kRightColumn = 130;

} // namespace

// The index is ignored, so rows with the same font get the same size. With a font height of 16 the
// row is max(36, 48) + 20 = 68 high; with a height of 10 the badge decides and it is 36 + 20 = 56.
QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int line = option.fontMetrics.height();
    return {kBadge + kRightColumn + 3 * kPadding, std::max(kBadge, 3 * line) + 2 * kPadding};
}

void CustomerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painter is shared with the other rows, so the pen, brush, font and render hint changed
    // below are put back by restore() at the end.
    painter->save();
    const QPalette& palette = option.palette;
    const bool selectionMode = index.data(CustomerListModel::SelectionModeRole).toBool();
    const bool deletable = index.data(CustomerListModel::DeletableRole).toBool();
    const bool muted = selectionMode && !deletable;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette.color(QPalette::AlternateBase));
    const QColor text = muted ? palette.color(QPalette::PlaceholderText) : palette.color(QPalette::Text);
    const QColor grey = palette.color(QPalette::PlaceholderText);
    const QRect area = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect badge(area.left(), area.center().y() - kBadge / 2, kBadge, kBadge);

    if (selectionMode) {
        QStyleOptionButton box;
        box.rect = QRect(badge.center().x() - 9, badge.center().y() - 9, 18, 18);
        box.palette = palette;
        box.state = QStyle::State_Enabled;
        // Assigning State_None drops the enabled flag, which makes the style draw a disabled box.
        // It must come before the on or off flag is added, or it would wipe that out.
        if (!deletable)
            box.state = QStyle::State_None;
        box.state |= index.data(CustomerListModel::SelectedRole).toBool() ? QStyle::State_On : QStyle::State_Off;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Highlight));
        painter->drawEllipse(badge);
        painter->setPen(palette.color(QPalette::HighlightedText));
        painter->drawText(badge, Qt::AlignCenter, index.data(CustomerListModel::InitialRole).toString());
    }

    const int line = option.fontMetrics.height();
    const QRect right(area.right() - kRightColumn, area.top(), kRightColumn, area.height());
    // In a row 400 wide starting at 0, the badge ends at 45 and the right column starts at 259, so
    // the middle starts at 55 and is 259 - 45 - 20 = 194 wide, with 10 pixels free on both sides.
    const QRect middle(badge.right() + kPadding, area.top(), right.left() - badge.right() - 2 * kPadding, area.height());
    const QFontMetrics metrics(option.font);
    const auto elided = [&](const QString& s, int width) { return metrics.elidedText(s, Qt::ElideRight, width); };

    painter->setPen(text);
    // The name sits just above the centre line and the subtitle just below it.
    const int nameTop = middle.center().y() - line;
    painter->drawText(QRect(middle.left(), nameTop, middle.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        elided(index.data(Qt::DisplayRole).toString(), middle.width()));
    painter->setPen(grey);
    painter->drawText(QRect(middle.left(), nameTop + line, middle.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        elided(index.data(CustomerListModel::SubtitleRole).toString(), middle.width()));

    QFont bold = option.font;
    bold.setBold(true);
    // Starts one and a half lines above the centre, 24 pixels for a font height of 16, so that the
    // three lines are centred as a block.
    const int rightTop = right.center().y() - 3 * line / 2;
    painter->setFont(bold);
    painter->setPen(text);
    painter->drawText(QRect(right.left(), rightTop, right.width(), line), Qt::AlignRight | Qt::AlignVCenter,
        index.data(CustomerListModel::OrdersRole).toString());
    painter->setFont(option.font);
    painter->drawText(QRect(right.left(), rightTop + line, right.width(), line), Qt::AlignRight | Qt::AlignVCenter,
        elided(index.data(CustomerListModel::SpendRole).toString(), right.width()));
    painter->setPen(grey);
    painter->drawText(QRect(right.left(), rightTop + 2 * line, right.width(), line), Qt::AlignRight | Qt::AlignVCenter,
        index.data(CustomerListModel::LastOrderRole).toString());
    painter->restore();
}

} // namespace ravelin::customers
