#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace ravelin {

// Where an invoice stands by its payments.
struct PaymentStatus {
    InvoiceStatus status = InvoiceStatus::outstanding;
    std::optional<QDateTime> paidAt;

    bool operator==(const PaymentStatus&) const = default;
};

// The whole pence of the payments, each payment's amount rounded to the penny.
qint64 paidPenceOf(const QList<InvoicePayment>& payments);

// The payment status rule, over the complete list of an invoice's payments, in whole
// pence: paid once the payments reach the amount (overpaying too; a negative payment
// lowers the total), with the latest payment's date as paidAt (none without payments);
// below it, partiallyPaid from one penny paid, else outstanding, without paidAt.
PaymentStatus paymentStatusOf(double invoiceAmount, const QList<InvoicePayment>& payments);

} // namespace ravelin
