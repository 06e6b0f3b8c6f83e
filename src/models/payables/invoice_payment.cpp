/*
 * Stores and reads invoice payments, makes new ones and works out edited copies. A payment gets
 * its id either at random in create or, for one derived from earlier payments, from
 * idWorkedOutFrom.
 */
#include "models/payables/invoice_payment.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

namespace ravelin {

QVariantMap InvoicePayment::toMap() const
{
    QVariantMap map{{kId, id}, {kAmount, amount}, {kPaymentDate, stored::isoTextAsHeld(paymentDate)}};
    // Left out when unset, so that no method stays distinct from "other", which fromMap gives for
    // an unknown name.
    if (method)
        map.insert(kMethod, stored::enumName(*method, kPaymentMethodNames));
    stored::putText(map, kReference, reference);
    stored::putText(map, kBankTransactionId, bankTransactionId);
    stored::putText(map, kCcTransactionId, ccTransactionId);
    return map;
}

InvoicePayment InvoicePayment::fromMap(const QVariantMap& map)
{
    InvoicePayment payment;
    payment.id = stored::requiredText(map, kId);
    payment.amount = stored::requiredPounds(map, kAmount);
    payment.paymentDate = stored::requiredDateTime(map, kPaymentDate);
    // A method this version does not know is booked as "other".
    if (const auto name = stored::optionalText(map, kMethod))
        payment.method = stored::enumFromName<PaymentMethod>(*name, kPaymentMethodNames).value_or(PaymentMethod::other);
    payment.reference = stored::optionalText(map, kReference);
    payment.bankTransactionId = stored::optionalText(map, kBankTransactionId);
    payment.ccTransactionId = stored::optionalText(map, kCcTransactionId);
    return payment;
}

InvoicePayment InvoicePayment::create(New values)
{
    InvoicePayment payment;
    payment.id = platform::uuidV4();
    payment.amount = values.amount;
    payment.paymentDate = values.paymentDate;
    payment.method = values.method;
    payment.reference = std::move(values.reference);
    payment.bankTransactionId = std::move(values.bankTransactionId);
    payment.ccTransactionId = std::move(values.ccTransactionId);
    return payment;
}

QString InvoicePayment::idWorkedOutFrom(const QString& invoiceId, const QList<InvoicePayment>& made)
{
    QStringList ids;
    for (const InvoicePayment& payment : made)
        ids.append(payment.id);
    // Sorted so that the order in which the payments were read does not change the id.
    ids.sort();
    // A version 5 UUID depends only on its input: invoice "A" with payments "q" and "p" hashes
    // "invoice-balance/A", "p" and "q" joined by line feeds. One more payment gives another id.
    return platform::uuidV5(QStringLiteral("invoice-balance/") + invoiceId + QLatin1Char('\n') + ids.join(QLatin1Char('\n')));
}

InvoicePayment InvoicePayment::copyWith(const Changes& changes) const
{
    InvoicePayment copy = *this;
    copy.amount = changes.amount.value_or(amount);
    copy.paymentDate = changes.paymentDate.value_or(paymentDate);
    // An edit can replace the method but not remove it; only the reference has a clear flag,
    // applied last so that it wins.
    if (changes.method)
        copy.method = changes.method;
    if (changes.reference)
        copy.reference = changes.reference;
    if (changes.clearReference)
        copy.reference.reset();
    return copy;
}

} // namespace ravelin
