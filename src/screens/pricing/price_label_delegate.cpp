/*
 * Paints the rows of the price label list and turns clicks on them into actions. The buttons and
 * tick box are only drawn, not real widgets, so actionRect() is the one source of their places:
 * paint() draws there, and editorEvent() and helpEvent() test the mouse against the same
 * rectangles. Everything shown comes from the model's roles, and the delegate changes nothing
 * itself; it emits actionPressed with the row's id. Controls exist on the Pending tab alone, while
 * other rows get a plain tick mark.
 */
#include "screens/pricing/price_label_delegate.h"

#include "design/status_tone.h"
#include "screens/pricing/price_label_list_model.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace ravelin::pricing {

namespace {

constexpr int kPad = 8;
constexpr int kTick = 20;
constexpr int kAcknowledgeWidth = 110;
constexpr int kDoneWidth = 80;
constexpr int kUndoWidth = 34;
constexpr int kButtonHeight = 30;

using Model = PriceLabelListModel;

// The cast gives null when the index comes from another model, such as a proxy, or has no model.
// Such rows are then painted as archived and take no clicks.
bool pendingTab(const QModelIndex& index)
{
    const auto* model = qobject_cast<const Model*>(index.model());
    return model && model->tab() == Model::Tab::Pending;
}

// Asks the style to paint a push button, using the view's own style if there is a view. The state
// is fixed, so the button looks the same while hovered or pressed.
void drawButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text)
{
    QStyleOptionButton button;
    button.rect = rect;
    button.text = text;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

// Draws the text elided to the width from x, returning where it ends.
int drawText(QPainter* painter, const QFont& font, const QColor& colour, int x, int y, int right, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, right - x));
    // Callers pass the top of the line, but QPainter places text by its baseline, hence the added
    // ascent.
    painter->drawText(QPoint(x, y + metrics.ascent()), shown);
    return x + metrics.horizontalAdvance(shown);
}

// Pads the text by 5 on each side and returns the x where following text may start. A text 60 wide
// at x = 100 gets a box 70 wide whose right() is 169. That leaves 64 for the text from 105, so it
// is not cut, and 175 is returned.
int drawBadge(QPainter* painter, const QFont& font, StatusTone tone, int x, int y, const QString& text)
{
    const StatusTheme theme;
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text) + 10, metrics.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(statusTint(theme, tone));
    painter->drawRoundedRect(box, 4, 4);
    drawText(painter, font, statusForeground(theme, tone), x + 5, y, box.right(), text);
    return box.right() + 6;
}

} // namespace

// An action that the kind of row does not offer gets an empty rectangle, which contains no point,
// so hit tests need no extra check. The tab is not considered here; callers test it first. In a
// row 600 wide from x = 0, right() is 599: Acknowledge starts at 599 - 8 - 110 = 481, Reject at
// 481 - 6 - 34 = 441, and Done, on new products, at 511.
QRect PriceLabelDelegate::actionRect(const QRect& row, Action action, bool newProduct)
{
    const int top = row.center().y() - kButtonHeight / 2;
    switch (action) {
    case Action::Tick:
        return {row.left() + kPad, row.center().y() - kTick / 2, kTick, kTick};
    case Action::Done:
        return newProduct ? QRect(row.right() - kPad - kDoneWidth, top, kDoneWidth, kButtonHeight) : QRect();
    case Action::Acknowledge:
        return newProduct ? QRect() : QRect(row.right() - kPad - kAcknowledgeWidth, top, kAcknowledgeWidth, kButtonHeight);
    case Action::Reject:
        return newProduct ? QRect()
                          : QRect(row.right() - kPad - kAcknowledgeWidth - 6 - kUndoWidth, top, kUndoWidth, kButtonHeight);
    }
    return {};
}

// Must stay in step with paint(), which puts four lines of text on either kind of row. With a line
// height of 16 a row is 4 * 16 + 16 + 6 = 86 high, and the painted text ends at 8 + 2 + 64 = 74.
// Headings need one line, so 32.
QSize PriceLabelDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    if (!index.data(Model::HeadingRole).toString().isEmpty())
        return {200, metrics.height() + 2 * kPad};
    return {400, 4 * metrics.height() + 2 * kPad + 6};
}

void PriceLabelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The helpers change font, pen and brush without putting them back. This save covers them all,
    // and each way out, including the early return for headings, needs its own restore.
    painter->save();
    const QRect row = option.rect;
    const QFont font = option.font;
    const QColor text = option.palette.color(QPalette::Text);
    const QColor muted = option.palette.color(QPalette::PlaceholderText);
    const StatusTheme theme;
    const QString heading = index.data(Model::HeadingRole).toString();
    if (!heading.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        drawText(painter, bold, muted, row.left() + kPad, row.top() + kPad, row.right() - kPad, heading);
        painter->restore();
        return;
    }
    const bool pending = pendingTab(index);
    const bool newProduct = index.data(Model::NewProductRole).toBool();
    if (newProduct)
        painter->fillRect(QRect(row.left(), row.top(), 3, row.height()), statusBase(theme, StatusTone::warning));

    // Worked out on both tabs, since the archived tick mark and the left edge of the text are
    // placed from it too.
    const QRect tick = actionRect(row, Action::Tick, newProduct);
    if (pending) {
        // Works on a copy, because the rectangle and state are replaced for the tick box while the
        // original option is still needed for the buttons.
        QStyleOptionViewItem box = option;
        box.rect = tick;
        box.state = QStyle::State_Enabled
            | (index.data(Model::SelectedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    } else {
        drawText(painter, font, statusForeground(theme, StatusTone::good), tick.left() + 3, tick.top(), tick.right() + 4,
            QStringLiteral("\u2714"));
    }

    const int left = tick.right() + kPad + 4;
    int right = row.right() - kPad;
    // Text stops short of the leftmost button, which is Reject on a price change, as it stands
    // left of Acknowledge. In the row 600 wide that gives 441 - 8 = 433, against 503 beside Done
    // and 591 on an archived row.
    if (pending)
        right = (newProduct ? actionRect(row, Action::Done, true) : actionRect(row, Action::Reject, false)).left() - kPad;
    const QFontMetrics metrics(font);
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    QFont bold = font;
    bold.setBold(true);
    const int line = metrics.height();
    int y = row.top() + kPad;
    const QString supplier = index.data(Model::SupplierRole).toString();

    if (newProduct) {
        const int x = drawBadge(painter, small, StatusTone::warning, left, y, QStringLiteral("New Product"));
        drawText(painter, bold, text, x, y, right, index.data(Qt::DisplayRole).toString());
        y += line + 2;
        drawText(painter, font, statusForeground(theme, StatusTone::warning), left, y, right,
            QStringLiteral("\u26a0 Draft in Shopify \u2014 activate before selling"));
        y += line;
        drawText(painter, font, text, left, y, right, index.data(Model::PrintLineRole).toString());
        y += line;
        drawText(painter, small, muted, left, y, right, supplier);
    } else {
        drawText(painter, bold, text, left, y, right, index.data(Qt::DisplayRole).toString());
        y += line + 2;
        // The added blank is the gap before the difference: drawText returns the end of what it
        // drew, and the difference continues from there on the same line in its own colour.
        const int x = drawText(painter, font, text, left, y, right, index.data(Model::PricesRole).toString() + ' ');
        const StatusTone tone = index.data(Model::RiseRole).toBool() ? StatusTone::good : StatusTone::bad;
        drawText(painter, font, statusForeground(theme, tone), x, y, right, index.data(Model::DifferenceRole).toString());
        y += line;
        const StatusTone modeTone = index.data(Model::CompareAtRole).toBool() ? StatusTone::warning : StatusTone::info;
        const int after = drawBadge(painter, small, modeTone, left, y, index.data(Model::ModeRole).toString());
        drawText(painter, small, muted, after, y, right, supplier);
        y += line;
        drawText(painter, font, pending ? statusForeground(theme, StatusTone::good) : muted, left, y, right,
            index.data(Model::DatesRole).toString());
    }

    if (pending) {
        if (newProduct) {
            drawButton(painter, option, actionRect(row, Action::Done, true), QStringLiteral("Done"));
        } else {
            drawButton(painter, option, actionRect(row, Action::Reject, false), QStringLiteral("\u21b6"));
            drawButton(painter, option, actionRect(row, Action::Acknowledge, false), QStringLiteral("Acknowledge"));
        }
    }
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

// Acts when the left button is released inside a control; whether it was pressed there is not
// checked. The mouse position and option.rect are both in the view's viewport coordinates, so they
// compare directly. Returning true marks the event as handled.
bool PriceLabelDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !pendingTab(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // Both values are read before the signal goes out, since a receiver may change the model and
    // leave the index stale. Nothing touches the index after the emit.
    const QString id = index.data(Model::IdRole).toString();
    const bool newProduct = index.data(Model::NewProductRole).toBool();
    // The order of the actions does not matter: those the row lacks have empty rectangles, and the
    // others do not overlap in a row wide enough for them.
    for (Action action : {Action::Tick, Action::Acknowledge, Action::Reject, Action::Done}) {
        if (actionRect(option.rect, action, newProduct).contains(mouse->position().toPoint())) {
            emit actionPressed(id, action);
            return true;
        }
    }
    return false;
}

// The undo arrow has no caption, so it gets a tooltip. New products have an empty Reject rectangle
// and fall through to the base class, like every other spot in a row.
bool PriceLabelDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && pendingTab(index)
        && actionRect(option.rect, Action::Reject, index.data(Model::NewProductRole).toBool()).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Reject & restore original price"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ravelin::pricing
