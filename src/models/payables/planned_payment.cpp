#include "models/payables/planned_payment.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString invoiceId = QStringLiteral("invoiceId");
const QString supplierId = QStringLiteral("supplierId");
const QString supplierName = QStringLiteral("supplierName");
const QString plannedDate = QStringLiteral("plannedDate");
const QString plannedAmount = QStringLiteral("plannedAmount");
const QString notes = QStringLiteral("notes");
const QString status = QStringLiteral("status");
const QString createdAt = QStringLiteral("createdAt");
} // namespace key
} // namespace

QVariantMap PlannedPayment::toMap() const
{
    QVariantMap map{{key::id, id}, {key::invoiceId, invoiceId}, {key::supplierId, supplierId},
        {key::supplierName, supplierName}, {key::plannedDate, stored::isoText(plannedDate)},
        {key::plannedAmount, plannedAmount}, {key::status, stored::enumName(status, kPlannedPaymentStatusNames)},
        {key::createdAt, stored::isoText(createdAt)}};
    stored::putText(map, key::notes, notes);
    return map;
}

PlannedPayment PlannedPayment::fromMap(const QVariantMap& map)
{
    PlannedPayment payment;
    payment.id = stored::text(map, key::id);
    payment.invoiceId = stored::text(map, key::invoiceId);
    payment.supplierId = stored::text(map, key::supplierId);
    payment.supplierName = stored::text(map, key::supplierName);
    payment.plannedDate = stored::dateTime(map, key::plannedDate);
    payment.plannedAmount = stored::pounds(map, key::plannedAmount);
    payment.notes = stored::optionalText(map, key::notes);
    payment.status = stored::enumValue(map, key::status, kPlannedPaymentStatusNames, PlannedPaymentStatus::planned);
    payment.createdAt = stored::dateTime(map, key::createdAt);
    return payment;
}

} // namespace ravelin
