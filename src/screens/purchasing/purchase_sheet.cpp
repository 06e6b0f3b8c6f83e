/*
 * Places a frameless modal dialog along the bottom of its parent's window and lets a handle resize
 * it. The height is held as a share of the window, not in pixels; showing the sheet and dragging
 * its handle both lead to place(), which turns the share into a rectangle.
 */
#include "screens/purchasing/purchase_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::purchasing {

// mostShare_ is raised to at least leastShare_ because std::clamp needs ordered bounds. The header
// declares the three shares in this order, so both bounds are set before share_ uses them.
PurchaseSheet::PurchaseSheet(double openShare, double leastShare, double mostShare, QWidget* parent)
    : QDialog(parent), leastShare_(leastShare), mostShare_(std::max(leastShare, mostShare)),
      share_(std::clamp(openShare, leastShare_, mostShare_))
{
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    column_ = new QVBoxLayout(this);
    handle_ = new QFrame(this);
    handle_->setObjectName(QStringLiteral("sheetHandle"));
    handle_->setFixedSize(48, 6);
    handle_->setStyleSheet(QStringLiteral("QFrame#sheetHandle { background: palette(mid); border-radius: 3px; }"));
    handle_->setCursor(Qt::SizeVerCursor);
    handle_->installEventFilter(this);
    column_->addWidget(handle_, 0, Qt::AlignHCenter);
}

void PurchaseSheet::setHeightShare(double share)
{
    share_ = std::clamp(share, leastShare_, mostShare_);
    place();
}

void PurchaseSheet::showEvent(QShowEvent* event)
{
    place();
    QDialog::showEvent(event);
}

void PurchaseSheet::place()
{
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int height = int(area.height() * share_);
    // QRect::bottom() is top + height - 1, hence the + 1. A window 800 high at y 100 with share
    // 0.85 gives height 680 and top 220, ending flush at 900.
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool PurchaseSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle_)
        return QDialog::eventFilter(watched, event);
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragFrom_ = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        return true;
    case QEvent::MouseMove:
        if (dragFrom_ >= 0 && window && window->height() > 0) {
            const int y = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
            // Upward movement grows the sheet: 40 pixels up in an 800-pixel window adds 0.05.
            // Global positions are used because the handle moves with the sheet.
            setHeightShare(share_ + double(dragFrom_ - y) / window->height());
            dragFrom_ = y;
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragFrom_ = -1;
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace ravelin::purchasing
