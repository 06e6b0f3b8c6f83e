/*
 * Creates planned payments and converts them to and from their stored map. A new one starts in
 * create, which gives it an id and a creation time; one read back through fromMap takes both from
 * the map instead. toMap and fromMap must cover the same keys for a round trip to keep every
 * field.
 */
#include "models/payables/planned_payment.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

namespace ravelin {

PlannedPayment PlannedPayment::create(
    QString invoiceId, QDateTime plannedDate, QString supplierId, QString supplierName, double plannedAmount)
{
    PlannedPayment payment;
    payment.id = platform::uuidV4();
    // The texts and the date are taken by value, so they can be moved into the record without a
    // second copy.
    payment.invoiceId = std::move(invoiceId);
    payment.plannedDate = std::move(plannedDate);
    payment.supplierId = std::move(supplierId);
    payment.supplierName = std::move(supplierName);
    payment.plannedAmount = plannedAmount;
    // Status and notes are left at the member defaults: planned, and no notes.
    payment.createdAt = QDateTime::currentDateTime();
    return payment;
}

QVariantMap PlannedPayment::toMap() const
{
    // The status is stored by name, so renaming an entry of kPlannedPaymentStatusNames changes the
    // stored format.
    QVariantMap map{{kId, id}, {kInvoiceId, invoiceId}, {kSupplierId, supplierId},
        {kSupplierName, supplierName}, {kPlannedDate, stored::isoText(plannedDate)},
        {kPlannedAmount, plannedAmount}, {kStatus, stored::enumName(status, kPlannedPaymentStatusNames)},
        {kCreatedAt, stored::isoText(createdAt)}};
    stored::putText(map, kNotes, notes);
    return map;
}

PlannedPayment PlannedPayment::fromMap(const QVariantMap& map)
{
    PlannedPayment payment;
    payment.id = stored::text(map, kId);
    payment.invoiceId = stored::text(map, kInvoiceId);
    payment.supplierId = stored::text(map, kSupplierId);
    payment.supplierName = stored::text(map, kSupplierName);
    payment.plannedDate = stored::dateTime(map, kPlannedDate);
    payment.plannedAmount = stored::pounds(map, kPlannedAmount);
    payment.notes = stored::optionalText(map, kNotes);
    payment.status = stored::enumValue(map, kStatus, kPlannedPaymentStatusNames, PlannedPaymentStatus::planned);
    payment.createdAt = stored::dateTime(map, kCreatedAt);
    return payment;
}

} // namespace ravelin
