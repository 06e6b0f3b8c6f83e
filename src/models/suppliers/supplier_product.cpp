#include "models/suppliers/supplier_product.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
const QString kId = QStringLiteral("id");
const QString kSupplierId = QStringLiteral("supplierId");
} // namespace

QVariantMap SupplierProduct::toMap() const
{
    return {{kId, id}, {kSupplierId, supplierId}};
}

SupplierProduct SupplierProduct::fromMap(const QVariantMap& map)
{
    return SupplierProduct{stored::text(map, kId), stored::text(map, kSupplierId)};
}

} // namespace ravelin
