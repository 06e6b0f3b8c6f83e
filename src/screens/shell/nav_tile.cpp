/*
 * Draws one sidebar row, laid out as icon, stretching label and then any trailing widgets. Its
 * look depends on the selected flag, the enabled state and the palette, which applyColours turns
 * into one colour for icon and label. Whatever changes one of these must run applyColours again,
 * as setSelected and changeEvent do. The selected background is painted separately, in paintEvent.
 */
#include "screens/shell/nav_tile.h"

#include "design/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace ravelin::shell {

NavTile::NavTile(const QString& icon, const QString& label, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navTile"));
    setCursor(Qt::PointingHandCursor);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(12, 4, 8, 4);
    layout_->setSpacing(10);
    icon_ = new ui::IconBadge(this);
    icon_->setIconName(icon);
    icon_->setIconSize(20);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    layout_->addWidget(icon_);
    layout_->addWidget(label_, 1);
    setMinimumHeight(36);
    applyColours();
}

void NavTile::setSelected(bool selected)
{
    selected_ = selected;
    applyColours();
    // applyColours touches the icon and label only; the rounded background belongs to this widget
    // and needs its own repaint.
    update();
}

void NavTile::setEmphasised(bool emphasised)
{
    QFont f = label_->font();
    f.setWeight(emphasised ? QFont::DemiBold : QFont::Normal);
    label_->setFont(f);
}

void NavTile::setIndent(int pixels)
{
    const QMargins m = layout_->contentsMargins();
    // Counts from the base margin of 12, not the present one, so a repeated call doesn't add up:
    // setIndent(16) twice still gives 28.
    layout_->setContentsMargins(12 + pixels, m.top(), m.right(), m.bottom());
}

void NavTile::addTrailing(QWidget* widget) { layout_->addWidget(widget); }

void NavTile::replaceIcon(QWidget* widget)
{
    // Hidden rather than deleted, so icon() and applyColours can go on using it.
    icon_->hide();
    layout_->insertWidget(0, widget);
}

void NavTile::applyColours()
{
    // Disabled wins over selected.
    const QColor colour = !isEnabled() ? palette().color(QPalette::Disabled, QPalette::WindowText)
        : selected_                    ? palette().color(QPalette::Highlight)
                                       : palette().color(QPalette::WindowText);
    icon_->setColor(colour);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, colour);
    label_->setPalette(p);
}

void NavTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyColours sets the palette of the label, not of this widget, so it doesn't bring this
    // event back here.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        applyColours();
}

void NavTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
}

void NavTile::paintEvent(QPaintEvent*)
{
    if (!selected_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect().adjusted(4, 1, -4, -1), 8, 8);
}

} // namespace ravelin::shell
