#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin {

// A bank or card ledger line and the invoice it pays.
struct LedgerInvoiceLink {
    QString lineId;
    QString invoiceId;

    bool operator==(const LedgerInvoiceLink&) const = default;
};

// The ledger lines that deleted payments were matched to, in the order met.
struct PaymentLedgerLines {
    QStringList bankLineIds;
    QStringList cardLineIds;

    bool operator==(const PaymentLedgerLines&) const = default;
};

} // namespace ravelin
