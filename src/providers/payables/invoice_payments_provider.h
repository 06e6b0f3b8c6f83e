#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "state/provider.h"

#include <QHash>
#include <QList>

namespace ravelin {

// One invoice's payments, latest payment date first, kept live while signed in and
// while something watches them.
extern const state::Family<state::StreamProvider<QList<InvoicePayment>>, QString> invoicePaymentsProvider;

// What is still owed on each open invoice (supplier invoices and expense receipts), in
// whole pence: its amount, less its stored payments when it is part paid, whose
// payments are watched (invoicePaymentsProvider). A part-paid invoice whose payments
// have not arrived yet counts at its amount meanwhile.
struct OpenBalances {
    QHash<QString, qint64> owedPence;
    // Part-paid invoices whose payments are still being read.
    int unread = 0;

    // What is owed on the invoice: its balance when listed, else its amount while it is
    // open and nothing once paid.
    qint64 owedOn(const Invoice& invoice) const;

    bool operator==(const OpenBalances&) const = default;
};

extern const state::Provider<OpenBalances> openBalancesProvider;

} // namespace ravelin
