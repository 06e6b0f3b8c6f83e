/*
 * While busy, swaps the button's text and icon for a turning arc: setBusy saves and blanks them,
 * the timer moves the angle, and paintEvent draws over the emptied button.
 */
#include "widgets/busy_button.h"

#include <QPainter>

namespace ravelin::ui {

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent), label_(text)
{
    spin_.setInterval(50);
    connect(&spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    setEnabled(!busy);
    if (busy) {
        // An empty text would shrink the size hint, so the present width becomes the minimum
        // before the text goes.
        setMinimumWidth(width());
        icon_ = icon();
        setIcon(QIcon());
        setText(QString());
        spin_.start();
    } else {
        spin_.stop();
        setText(label_);
        setIcon(icon_);
    }
    update();
}

void BusyButton::setLabel(const QString& text)
{
    label_ = text;
    if (!busy_)
        setText(text);
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!busy_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(height(), width()) / 2;
    const QRect ring((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 2));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive, so the negated
    // angle turns clockwise.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

} // namespace ravelin::ui
