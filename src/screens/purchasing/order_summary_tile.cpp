#include "screens/purchasing/order_summary_tile.h"

#include "providers/shell/tab_manager_provider.h"
#include "screens/purchasing/order_status_pill.h"
#include "state/provider_container.h"
#include "utils/purchasing/order_summary.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace ravelin::purchasing {

OrderSummaryTile::OrderSummaryTile(state::ProviderContainer& container, const SupplierOrder& order, QWidget* parent)
    : QFrame(parent), container_(container), orderId_(order.id)
{
    setObjectName(QStringLiteral("orderSummaryTile"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#orderSummaryTile { background: palette(base); border: 1px solid palette(mid); "
                                 "border-radius: 6px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    title_ = ui::plainLabel(orderSummaryTitle(order), this);
    title_->setObjectName(QStringLiteral("orderSummaryTitle"));
    row->addWidget(title_, 1);
    pill_ = orderStatusPill(order.status, this);
    row->addWidget(pill_);
}

void OrderSummaryTile::open()
{
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/orders/") + orderId_);
}

void OrderSummaryTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OrderSummaryTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

} // namespace ravelin::purchasing
