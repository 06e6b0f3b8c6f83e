/*
 * Draws a share as an arc over a paler full ring; the fraction and its text are worked out once in
 * the constructor, so new numbers need a new widget.
 */
#include "screens/stock_take/fraction_ring.h"

#include <QPainter>

#include <cmath>

namespace ravelin::stock_take {

QString FractionRing::percentText(qint64 counted, qint64 total)
{
    const double fraction = total == 0 ? 0 : double(counted) / double(total);
    // 1 of 8 is 12.5, which becomes 13%.
    return QString::number(qint64(std::round(fraction * 100))) + u'%';
}

FractionRing::FractionRing(qint64 counted, qint64 total, QColor colour, QWidget* parent)
    : QWidget(parent), fraction_(total == 0 ? 0 : double(counted) / double(total)), text_(percentText(counted, total)),
      colour_(std::move(colour))
{
    setObjectName(QStringLiteral("fractionRing"));
    setFixedSize(48, 48);
    setAccessibleName(text_);
}

void FractionRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    QColor track = colour_;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colour_, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 90 * 16 starts
    // at the top, and the minus sign runs clockwise. 1 of 4 gives -1440, a quarter turn.
    painter.drawArc(ring, 90 * 16, -int(std::round(fraction_ * 360 * 16)));
    QFont font = painter.font();
    font.setPointSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace ravelin::stock_take
