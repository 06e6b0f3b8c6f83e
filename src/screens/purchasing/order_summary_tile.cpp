#include "screens/purchasing/order_summary_tile.h"

#include "providers/shell/tab_manager_provider.h"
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
    const QColor colour = supplierOrderStatusColour(order.status);
    QColor fill = colour;
    fill.setAlphaF(0.15);
    pill_ = ui::plainLabel(supplierOrderStatusLabel(order.status), this);
    pill_->setObjectName(QStringLiteral("orderStatusPill"));
    QFont small = pill_->font();
    small.setBold(true);
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    pill_->setFont(small);
    pill_->setStyleSheet(QStringLiteral("QLabel#orderStatusPill { color: %1; background: %2; border-radius: 10px; "
                                        "padding: 2px 8px; }")
                             .arg(colour.name(), fill.name(QColor::HexArgb)));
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
