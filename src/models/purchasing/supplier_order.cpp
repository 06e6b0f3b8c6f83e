#include "models/purchasing/supplier_order.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString supplierProductId = QStringLiteral("supplierProductId");
const QString shopifyVariantId = QStringLiteral("shopifyVariantId");
const QString productName = QStringLiteral("productName");
const QString variantTitle = QStringLiteral("variantTitle");
const QString supplierCode = QStringLiteral("supplierCode");
const QString casesOrdered = QStringLiteral("casesOrdered");
const QString unitPrice = QStringLiteral("unitPrice");
const QString packSize = QStringLiteral("packSize");

const QString id = QStringLiteral("id");
const QString supplierId = QStringLiteral("supplierId");
const QString status = QStringLiteral("status");
const QString createdAt = QStringLiteral("createdAt");
const QString sentAt = QStringLiteral("sentAt");
const QString notes = QStringLiteral("notes");
const QString lines = QStringLiteral("lines");
const QString shopifyPurchaseOrderId = QStringLiteral("shopifyPurchaseOrderId");
const QString shopifyPurchaseOrderName = QStringLiteral("shopifyPurchaseOrderName");
const QString receivedAt = QStringLiteral("receivedAt");
} // namespace key
} // namespace

QVariantMap SupplierOrderLine::toMap() const
{
    QVariantMap map{{key::shopifyVariantId, shopifyVariantId}, {key::productName, productName},
        {key::casesOrdered, qint64(casesOrdered)}, {key::unitPrice, unitPrice}, {key::packSize, qint64(packSize)}};
    stored::putText(map, key::supplierProductId, supplierProductId);
    stored::putText(map, key::variantTitle, variantTitle);
    stored::putText(map, key::supplierCode, supplierCode);
    return map;
}

SupplierOrderLine SupplierOrderLine::fromMap(const QVariantMap& map)
{
    SupplierOrderLine line;
    line.supplierProductId = stored::optionalText(map, key::supplierProductId);
    line.shopifyVariantId = stored::text(map, key::shopifyVariantId);
    line.productName = stored::text(map, key::productName);
    line.variantTitle = stored::optionalText(map, key::variantTitle);
    line.supplierCode = stored::optionalText(map, key::supplierCode);
    line.casesOrdered = int(stored::whole(map, key::casesOrdered));
    line.unitPrice = stored::pounds(map, key::unitPrice);
    line.packSize = int(stored::whole(map, key::packSize, 1));
    return line;
}

QVariantMap SupplierOrder::toMap() const
{
    QVariantList storedLines;
    for (const SupplierOrderLine& line : lines)
        storedLines.append(line.toMap());
    QVariantMap map{{key::id, id}, {key::supplierId, supplierId},
        {key::status, stored::enumName(status, kSupplierOrderStatusNames)},
        {key::createdAt, stored::isoText(createdAt)}, {key::lines, storedLines}};
    stored::putDateTime(map, key::sentAt, sentAt);
    stored::putText(map, key::notes, notes);
    stored::putText(map, key::shopifyPurchaseOrderId, shopifyPurchaseOrderId);
    stored::putText(map, key::shopifyPurchaseOrderName, shopifyPurchaseOrderName);
    stored::putDateTime(map, key::receivedAt, receivedAt);
    return map;
}

SupplierOrder SupplierOrder::fromMap(const QVariantMap& map)
{
    SupplierOrder order;
    order.id = stored::text(map, key::id);
    order.supplierId = stored::text(map, key::supplierId);
    order.status = stored::enumValue(map, key::status, kSupplierOrderStatusNames, SupplierOrderStatus::draft);
    order.createdAt = stored::dateTime(map, key::createdAt);
    order.sentAt = stored::optionalDateTime(map, key::sentAt);
    order.notes = stored::optionalText(map, key::notes);
    for (const QVariantMap& line : stored::mapList(map, key::lines))
        order.lines.append(SupplierOrderLine::fromMap(line));
    order.shopifyPurchaseOrderId = stored::optionalText(map, key::shopifyPurchaseOrderId);
    order.shopifyPurchaseOrderName = stored::optionalText(map, key::shopifyPurchaseOrderName);
    order.receivedAt = stored::optionalDateTime(map, key::receivedAt);
    return order;
}

} // namespace ravelin
