#include "screens/suppliers/supplier_card_delegate.h"

#include "design/status_tone.h"
#include "design/widgets/theme.h"
#include "screens/suppliers/status_colours.h"
#include "screens/suppliers/supplier_card_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ravelin::suppliers {

namespace {

constexpr int kIconSide = 14;
constexpr double kPillStrength = 1.3;
const QString kDeleteTip = QStringLiteral("Delete supplier");

int listWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QColor textColour(const QPalette& palette, CardItem::Style style)
{
    switch (style) {
    case CardItem::Style::muted:
        return palette.color(QPalette::PlaceholderText);
    case CardItem::Style::primary:
        return palette.color(QPalette::Highlight);
    default:
        break;
    }
    return palette.color(QPalette::Text);
}

} // namespace

const SupplierCardLayout& SupplierCardDelegate::layoutFor(const SupplierCardView& view, int width, const QFont& font) const
{
    if (font != laidFont_ || !fonts_) {
        laidFont_ = font;
        fonts_.emplace(font);
        laid_.clear();
    }
    if (width != laidWidth_) {
        laidWidth_ = width;
        laid_.clear();
    }
    auto found = laid_.find(view.id);
    if (found == laid_.end() || !(found->view == view))
        found = laid_.insert(view.id, Laid{view, layoutSupplierCard(view, width, *fonts_)});
    return found->layout;
}

void SupplierCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SupplierCardModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const QRect card = cardRect(option.rect);
    const SupplierCardLayout& layout = layoutFor(model->cardAt(index.row()), card.width(), option.font);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->translate(card.topLeft());
    for (const CardItem& item : layout.items)
        paintItem(painter, option, item, *fonts_);
    painter->restore();
}

void SupplierCardDelegate::paintItem(
    QPainter* painter, const QStyleOptionViewItem& option, const CardItem& item, const CardFonts& fonts) const
{
    const QPalette& palette = option.palette;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const StatusTheme theme = design::statusThemeOf(palette);
    // The icon at the left of a pill or chip, then its text.
    const auto iconAndText = [&](const QColor& colour, const CardFace& face) {
        QRect text = item.rect.adjusted(7, 0, -7, 0);
        if (!item.icon.isEmpty()) {
            painter->drawPixmap(QPoint(text.left(), item.rect.top() + (item.rect.height() - kIconSide) / 2),
                icons_.pixmap(item.icon, colour, kIconSide, ratio));
            text.setLeft(text.left() + kIconSide + 4);
        }
        painter->setFont(face.font);
        painter->setPen(colour);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            face.metrics.elidedText(item.text, Qt::ElideRight, std::max(0, text.width())));
    };
    switch (item.kind) {
    case CardItem::Kind::text: {
        const CardFace& face = fonts.of(item.style);
        painter->setFont(face.font);
        painter->setPen(textColour(palette, item.style));
        const bool wraps = (item.flags & Qt::TextWordWrap) != 0;
        painter->drawText(item.rect, item.flags,
            wraps ? item.text : face.metrics.elidedText(item.text, Qt::ElideRight, item.rect.width()));
        break;
    }
    case CardItem::Kind::icon:
        painter->drawPixmap(
            item.rect.topLeft(), icons_.pixmap(item.icon, textColour(palette, item.style), item.rect.width(), ratio));
        break;
    case CardItem::Kind::pill:
        painter->setPen(statusBorder(theme, item.tone));
        painter->setBrush(statusTint(theme, item.tone, kPillStrength));
        painter->drawRoundedRect(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), item.rect.height() / 2.0, item.rect.height() / 2.0);
        iconAndText(statusForeground(theme, item.tone), fonts.pill);
        break;
    case CardItem::Kind::chip: {
        const QColor primary = palette.color(QPalette::Highlight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tintOf(palette, primary));
        painter->drawRoundedRect(QRectF(item.rect), 6, 6);
        iconAndText(primary, fonts.small);
        break;
    }
    case CardItem::Kind::panel:
        painter->setPen(palette.color(QPalette::Mid));
        painter->setBrush(palette.color(QPalette::AlternateBase));
        painter->drawRoundedRect(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        break;
    case CardItem::Kind::deleteButton:
        painter->drawPixmap(item.rect.topLeft() + QPoint(4, 4),
            icons_.pixmap(QStringLiteral("delete_outline"), design::errorColour(palette), 20, ratio));
        break;
    case CardItem::Kind::chevron:
        painter->drawPixmap(item.rect.topLeft(),
            icons_.pixmap(
                QStringLiteral("chevron_right"), palette.color(QPalette::PlaceholderText), item.rect.width(), ratio));
        break;
    }
}

QSize SupplierCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SupplierCardModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return {1, 1};
    const int width = listWidth(option) - 2 * kMargin;
    // The list stretches each row over its whole width.
    return {1, layoutFor(model->cardAt(index.row()), width, option.font).height + 2 * kMargin};
}

bool SupplierCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* cards = qobject_cast<const SupplierCardModel*>(model);
    const QRect card = cardRect(option.rect);
    if (mouse->button() != Qt::LeftButton || !cards || !card.contains(mouse->position().toPoint()))
        return false;
    const SupplierCardView& view = cards->cardAt(index.row());
    const SupplierCardLayout& layout = layoutFor(view, card.width(), option.font);
    const QPoint at = mouse->position().toPoint() - card.topLeft();
    if (layout.deleteButton.contains(at)) {
        emit deleteRequested(view.id);
        return true;
    }
    if (const QString invoice = layout.invoiceAt(at); !invoice.isEmpty()) {
        emit invoiceRequested(invoice);
        return true;
    }
    emit openRequested(view.id);
    return true;
}

bool SupplierCardDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* cards = qobject_cast<const SupplierCardModel*>(index.model());
    if (event->type() != QEvent::ToolTip || !cards)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect card = cardRect(option.rect);
    const SupplierCardLayout& layout = layoutFor(cards->cardAt(index.row()), card.width(), option.font);
    if (layout.deleteButton.contains(event->pos() - card.topLeft())) {
        QToolTip::showText(event->globalPos(), kDeleteTip, view);
        return true;
    }
    QToolTip::hideText();
    return true;
}

} // namespace ravelin::suppliers
