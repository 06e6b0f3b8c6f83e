/*
 * Turns purchase orders and their lines into the variant maps they are stored as and back, and
 * also creates orders and adds up their cost. An order's map nests one map per line, so storing
 * and reading an order both run through the line's own toMap and fromMap. The two directions share
 * the key constants of the structs, and a field added to one must be added to the other or it is
 * lost on the way through storage.
 */
#include "models/purchasing/supplier_order.h"

#include "models/stored_fields.h"

#include <QUuid>

namespace ravelin {

QString supplierOrderStatusLabel(SupplierOrderStatus status)
{
    // Without a default case a compiler can warn when a status is added but not handled here. A
    // value outside the four falls through to the empty string.
    switch (status) {
    case SupplierOrderStatus::draft:
        return QStringLiteral("Draft");
    case SupplierOrderStatus::sent:
        return QStringLiteral("Sent");
    case SupplierOrderStatus::received:
        return QStringLiteral("Received");
    case SupplierOrderStatus::partial:
        return QStringLiteral("Partial");
    }
    return QString();
}

QVariantMap SupplierOrderLine::toMap() const
{
    // The five fields fromMap requires are written unconditionally, so an off-catalogue line still
    // stores its empty variant id. The two int counts are widened to qint64 before they are
    // stored.
    QVariantMap map{{kShopifyVariantId, shopifyVariantId}, {kProductName, productName},
        {kCasesOrdered, qint64(casesOrdered)}, {kUnitPrice, unitPrice}, {kPackSize, qint64(packSize)}};
    stored::putText(map, kSupplierProductId, supplierProductId);
    stored::putText(map, kVariantTitle, variantTitle);
    stored::putText(map, kSupplierCode, supplierCode);
    return map;
}

SupplierOrderLine SupplierOrderLine::fromMap(const QVariantMap& map)
{
    SupplierOrderLine line;
    line.supplierProductId = stored::optionalText(map, kSupplierProductId);
    line.shopifyVariantId = stored::requiredText(map, kShopifyVariantId);
    line.productName = stored::requiredText(map, kProductName);
    line.variantTitle = stored::optionalText(map, kVariantTitle);
    line.supplierCode = stored::optionalText(map, kSupplierCode);
    line.casesOrdered = int(stored::requiredWhole(map, kCasesOrdered));
    line.unitPrice = stored::requiredPounds(map, kUnitPrice);
    line.packSize = int(stored::requiredWhole(map, kPackSize));
    return line;
}

QVariantMap SupplierOrder::toMap() const
{
    // The list keeps the order of the lines and is written even when it is empty, unlike the
    // request ids below.
    QVariantList storedLines;
    for (const SupplierOrderLine& line : lines)
        storedLines.append(line.toMap());
    QVariantMap map{{kId, id}, {kSupplierId, supplierId},
        {kStatus, stored::enumName(status, kSupplierOrderStatusNames)},
        {kCreatedAt, stored::isoText(createdAt)}, {kLines, storedLines}};
    stored::putDateTime(map, kSentAt, sentAt);
    stored::putText(map, kNotes, notes);
    stored::putText(map, kShopifyPurchaseOrderId, shopifyPurchaseOrderId);
    stored::putText(map, kShopifyPurchaseOrderName, shopifyPurchaseOrderName);
    stored::putDateTime(map, kReceivedAt, receivedAt);
    if (!requestIds.isEmpty()) {
        QVariantList ids;
        for (const QString& requestId : requestIds)
            ids.append(requestId);
        map.insert(kRequestIds, ids);
    }
    return map;
}

SupplierOrder SupplierOrder::fromMap(const QVariantMap& map)
{
    SupplierOrder order;
    order.id = stored::requiredText(map, kId);
    order.supplierId = stored::requiredText(map, kSupplierId);
    order.status = stored::enumValue(map, kStatus, kSupplierOrderStatusNames, SupplierOrderStatus::draft);
    order.createdAt = stored::requiredDateTime(map, kCreatedAt);
    order.sentAt = stored::optionalDateTime(map, kSentAt);
    order.notes = stored::optionalText(map, kNotes);
    // An error thrown for one line leaves this loop and ends the whole read, so no order comes
    // back with a line short.
    for (const QVariantMap& line : stored::mapList(map, kLines))
        order.lines.append(SupplierOrderLine::fromMap(line));
    order.shopifyPurchaseOrderId = stored::optionalText(map, kShopifyPurchaseOrderId);
    order.shopifyPurchaseOrderName = stored::optionalText(map, kShopifyPurchaseOrderName);
    order.receivedAt = stored::optionalDateTime(map, kReceivedAt);
    order.requestIds = stored::textList(map, kRequestIds);
    return order;
}

double SupplierOrder::totalCost() const
{
    // Pack size plays no part, as the price is already per unit ordered: 3 cases at 12.50 and 2 at
    // 8.25 give 37.50 + 16.50 = 54.00.
    double total = 0;
    for (const SupplierOrderLine& line : lines)
        total += line.lineTotal();
    return total;
}

SupplierOrder SupplierOrder::create(
    QList<SupplierOrderLine> lines, QString supplierId, QDateTime createdAt, std::optional<QString> notes)
{
    SupplierOrder order;
    // The id is made here, before anything is stored, so two calls with the same arguments give
    // two different orders.
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.supplierId = std::move(supplierId);
    // The sent and received times, the Shopify order fields and the request ids keep their empty
    // defaults.
    order.status = SupplierOrderStatus::draft;
    order.createdAt = std::move(createdAt);
    order.notes = std::move(notes);
    order.lines = std::move(lines);
    return order;
}

} // namespace ravelin
