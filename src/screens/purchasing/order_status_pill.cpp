#include "screens/purchasing/order_status_pill.h"

#include "utils/purchasing/order_summary.h"
#include "widgets/plain_label.h"

#include <QLabel>

namespace ravelin::purchasing {

QLabel* orderStatusPill(SupplierOrderStatus status, QWidget* parent)
{
    const QColor colour = supplierOrderStatusColour(status);
    QColor fill = colour;
    fill.setAlphaF(0.15);
    QLabel* pill = ui::plainLabel(supplierOrderStatusLabel(status), parent);
    pill->setObjectName(QStringLiteral("orderStatusPill"));
    QFont small = pill->font();
    small.setBold(true);
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    pill->setFont(small);
    pill->setStyleSheet(QStringLiteral("QLabel#orderStatusPill { color: %1; background: %2; border-radius: 10px; "
                                       "padding: 2px 8px; }")
                            .arg(colour.name(), fill.name(QColor::HexArgb)));
    return pill;
}

} // namespace ravelin::purchasing
