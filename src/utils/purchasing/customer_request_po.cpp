/*
 * Turns customer requests into purchase order content: an order line, its cost, and a note saying
 * who is waiting for the bottles. The cost is read from the same line that would be ordered, so
 * changing how quantities are rounded changes both.
 */
#include "utils/purchasing/customer_request_po.h"

#include <QStringList>

namespace ravelin {

SupplierOrderLine orderLineForRequest(const CustomerRequest& request)
{
    SupplierOrderLine line;
    line.supplierProductId = request.supplierProductId;
    line.shopifyVariantId = request.variantId.value_or(QString());
    line.productName = request.shownProduct();
    line.variantTitle = request.variantTitle;
    line.supplierCode = request.supplierCode;
    line.unitPrice = request.supplierUnitPrice.value_or(0);
    // A quantity of zero or less is ordered as one.
    const int bottles = std::max(request.qtyWanted, 1);
    if (request.orderByBottle) {
        // By the bottle, a pack of 1 lets the case count stand for bottles.
        line.packSize = 1;
        line.casesOrdered = bottles;
    } else {
        line.packSize = request.supplierPackSize && *request.supplierPackSize >= 1 ? *request.supplierPackSize : 1;
        // Rounds up to whole cases: 7 bottles in packs of 6 give (7 + 5) / 6 = 2. The pack is at
        // least 1 by now, so this never divides by zero.
        line.casesOrdered = (bottles + line.packSize - 1) / line.packSize;
    }
    return line;
}

std::optional<double> requestOrderCost(const CustomerRequest& request)
{
    // Checked first because the order line turns a missing price into 0, which would look like a
    // free order.
    if (!request.supplierUnitPrice)
        return std::nullopt;
    return orderLineForRequest(request).lineTotal();
}

QString purchaseOrderNoteForRequests(const QList<CustomerRequest>& requests)
{
    if (requests.isEmpty())
        return QString();
    QStringList lines{QStringLiteral("Customer requests — do not shelve:")};
    for (const CustomerRequest& request : requests) {
        // Product and name go in with one call, so a "%3" inside a product name is not taken for a
        // placeholder.
        QString line = QStringLiteral("• %1 × %2 for %3").arg(request.qtyWanted).arg(request.shownProduct(), request.customerName);
        if (request.customerPhone && !request.customerPhone->isEmpty())
            line += QStringLiteral(" (") + *request.customerPhone + QStringLiteral(")");
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString notesWithRequests(const std::optional<QString>& notes, const QList<CustomerRequest>& requests)
{
    const QString block = purchaseOrderNoteForRequests(requests);
    if (!notes || notes->isEmpty())
        return block;
    return *notes + QLatin1Char('\n') + block;
}

} // namespace ravelin
