#include "utils/purchasing/purchase_order_cards.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace ravelin {

QList<PurchaseOrderCard> purchaseOrderCards(
    const QList<SupplierOrder>& orders, const QList<Supplier>& suppliers, std::optional<SupplierOrderStatus> filter)
{
    QHash<QString, QString> names;
    for (const Supplier& supplier : suppliers) {
        if (!names.contains(supplier.id))
            names.insert(supplier.id, supplier.name);
    }
    QList<const SupplierOrder*> shown;
    shown.reserve(orders.size());
    for (const SupplierOrder& order : orders) {
        if (!filter || order.status == *filter)
            shown.append(&order);
    }
    std::stable_sort(shown.begin(), shown.end(),
        [](const SupplierOrder* a, const SupplierOrder* b) { return a->createdAt > b->createdAt; });
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QList<PurchaseOrderCard> cards;
    cards.reserve(shown.size());
    for (const SupplierOrder* order : shown) {
        const qsizetype lines = order->lines.size();
        cards.append({order->id, names.value(order->supplierId, QStringLiteral("Unknown supplier")),
            english.toString(order->sentAt.value_or(order->createdAt).date(), QStringLiteral("d MMM yyyy"))
                + QStringLiteral(" · %1 %2").arg(lines).arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines")),
            order->notes.value_or(QString()), money::pounds(pence::fromPounds(order->totalCost())), order->status});
    }
    return cards;
}

} // namespace ravelin
