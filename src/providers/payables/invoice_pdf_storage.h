#pragma once

#include "repositories/payables/invoice_storage_service.h"

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The invoice storage of the store the signed-in account belongs to (else this device's
// store). Throws ravelin::Error without a storage or a store.
QCoro::Task<InvoiceStorageService> resolveInvoiceStorageService(state::ProviderContainer& container);

// Where an invoice's PDF recorded at the path can be opened: a web address recorded on
// the invoice as it is, only when it is an http or https address with a host; any other
// path through the invoice storage. Failures reach the caller.
QCoro::Task<QUrl> invoicePdfAddress(state::ProviderContainer& container, QString path);

} // namespace ravelin
