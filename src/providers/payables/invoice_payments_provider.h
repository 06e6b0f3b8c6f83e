#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "state/provider.h"

#include <QList>

namespace ravelin {

// One invoice's payments, latest payment date first, kept live while signed in and
// while something watches them.
extern const state::Family<state::StreamProvider<QList<InvoicePayment>>, QString> invoicePaymentsProvider;

} // namespace ravelin
