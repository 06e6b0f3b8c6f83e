#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A bank or card ledger line and the invoice it pays.
struct LedgerInvoiceLink {
    QString lineId;
    QString invoiceId;

    bool operator==(const LedgerInvoiceLink&) const = default;
};

// A ledger line that automatic linking matched to an invoice, with what the payment it
// makes is recorded from: the line's amount as a positive value and its date. A line
// without either makes no payment.
struct LinkedLinePayment {
    QString lineId;
    QString invoiceId;
    std::optional<double> amount;
    std::optional<QDateTime> date;

    bool operator==(const LinkedLinePayment&) const = default;
};

// The ledger lines that deleted payments were matched to, in the order met.
struct PaymentLedgerLines {
    QStringList bankLineIds;
    QStringList cardLineIds;

    bool operator==(const PaymentLedgerLines&) const = default;
};

} // namespace ravelin
