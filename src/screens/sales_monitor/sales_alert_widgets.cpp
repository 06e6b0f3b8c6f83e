/*
 * Three small labels for showing a sale: a channel badge, a stock chip and a tappable text. The
 * badge and the chip get their first look from the same setter that later updates them, so one
 * widget can be kept and given new data. A tap runs on the release of the left button, after which
 * QLabel handles the event too.
 */
#include "screens/sales_monitor/sales_alert_widgets.h"

#include "screens/sales_monitor/alert_texts.h"

#include <QMouseEvent>

namespace ravelin::sales {

SalesChannelBadge::SalesChannelBadge(bool isOnline, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("salesChannelBadge"));
    setTextFormat(Qt::PlainText);
    setOnline(isOnline);
}

void SalesChannelBadge::setOnline(bool isOnline)
{
    setText(isOnline ? QStringLiteral("ONLINE") : QStringLiteral("IN-STORE"));
    setStyleSheet(isOnline ? QStringLiteral("background: #d3e3fd; color: #041e49; font-weight: bold; font-size: 9px;"
                                            " padding: 1px 5px; border-radius: 4px;")
                           : QStringLiteral("background: #ffd8e4; color: #31111d; font-weight: bold; font-size: 9px;"
                                            " padding: 1px 5px; border-radius: 4px;"));
}

SalesStockChip::SalesStockChip(qint64 stock, std::function<void()> onTap, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("salesStockChip"));
    setTextFormat(Qt::PlainText);
    setStock(stock, std::move(onTap));
}

// The action is replaced along with the stock, so a call with an empty function also ends tapping.
// A negative stock counts as unknown: -1 gives grey, 0 red, 1 orange, and 2 or more green.
void SalesStockChip::setStock(qint64 stock, std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    setText(stockChipText(stock));
    const char* colour = stock < 0 ? "#757575" : stock == 0 ? "#c62828" : stock == 1 ? "#ef6c00" : "#2e7d32";
    setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 0 6px; font-size: 11px;")
                      .arg(QLatin1String(colour)));
    // The chip may have been tappable before, so the hand cursor has to be taken back.
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void SalesStockChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton)
        onTap_();
    QLabel::mouseReleaseEvent(event);
}

TapLabel::TapLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
    : QLabel(text, parent), onTap_(std::move(onTap))
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void TapLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton)
        onTap_();
    QLabel::mouseReleaseEvent(event);
}

} // namespace ravelin::sales
