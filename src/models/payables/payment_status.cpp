/*
 * Derives an invoice's status and paid date from its payments; paymentStatusOf compares the total
 * from paidPenceOf with the amount, both in whole pence.
 */
#include "models/payables/payment_status.h"

#include "utils/pence.h"

namespace ravelin {

qint64 paidPenceOf(const QList<InvoicePayment>& payments)
{
    qint64 paid = 0;
    // Rounds before adding: two payments of 10.004 make 2000 pence, not the 2001 that rounding
    // their sum would give.
    for (const InvoicePayment& payment : payments)
        paid = pence::add(paid, pence::fromPounds(payment.amount));
    return paid;
}

PaymentStatus paymentStatusOf(double invoiceAmount, const QList<InvoicePayment>& payments)
{
    const qint64 paid = paidPenceOf(payments);
    // An amount of 0 without payments is not below 0, so it counts as paid.
    if (paid < pence::fromPounds(invoiceAmount))
        return {paid >= 1 ? InvoiceStatus::partiallyPaid : InvoiceStatus::outstanding, std::nullopt};
    PaymentStatus status{InvoiceStatus::paid, std::nullopt};
    for (const InvoicePayment& payment : payments) {
        // Keeps the latest date whatever the order of the list.
        if (!status.paidAt || payment.paymentDate > *status.paidAt)
            status.paidAt = payment.paymentDate;
    }
    return status;
}

} // namespace ravelin
