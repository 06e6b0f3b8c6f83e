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

} // namespace ravelin
