#include "widgets/progress_ring.h"

#include <QPainter>

namespace ravelin::ui {

ProgressRing::ProgressRing(int side, const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setFixedSize(side, side);
    spin_.setInterval(50);
    connect(&spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour_, 2));
    painter.drawArc(rect().adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent*) { spin_.start(); }

void ProgressRing::hideEvent(QHideEvent*) { spin_.stop(); }

} // namespace ravelin::ui
