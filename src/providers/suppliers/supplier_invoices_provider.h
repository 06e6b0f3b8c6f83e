#pragma once

#include "providers/suppliers/supplier_payables.h"
#include "state/provider.h"

#include <QList>
#include <QString>

namespace ravelin {

// Every invoice of the store as the supplier screens list them, built again whenever the
// invoices change; none without the payables area.
extern const state::Provider<QList<SupplierInvoice>> supplierInvoicesProvider;
// The invoices carrying the supplier id, newest invoice date first (the same date keeps
// the list's order).
extern const state::Family<state::Provider<QList<SupplierInvoice>>, QString> supplierInvoicesForProvider;

} // namespace ravelin
