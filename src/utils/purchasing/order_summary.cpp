#include "utils/purchasing/order_summary.h"

#include <algorithm>

namespace ravelin {

QColor supplierOrderStatusColour(SupplierOrderStatus status)
{
    switch (status) {
    case SupplierOrderStatus::draft:
        return QColor(0xFF, 0x98, 0x00);
    case SupplierOrderStatus::sent:
        return QColor(0x21, 0x96, 0xF3);
    case SupplierOrderStatus::received:
        return QColor(0x4C, 0xAF, 0x50);
    case SupplierOrderStatus::partial:
        return QColor(0x00, 0x96, 0x88);
    }
    return {};
}

QString orderSummaryTitle(const SupplierOrder& order)
{
    const qsizetype lines = order.lines.size();
    const QDateTime shown = order.sentAt.value_or(order.createdAt);
    return QString::number(lines) + (lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
        + QStringLiteral("  ·  ") + shown.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QList<SupplierOrder> supplierOrdersNewestFirst(const QList<SupplierOrder>& orders, const QString& supplierId)
{
    QList<SupplierOrder> mine;
    for (const SupplierOrder& order : orders) {
        if (order.supplierId == supplierId)
            mine.append(order);
    }
    std::stable_sort(mine.begin(), mine.end(),
        [](const SupplierOrder& a, const SupplierOrder& b) { return a.createdAt > b.createdAt; });
    return mine;
}

} // namespace ravelin
