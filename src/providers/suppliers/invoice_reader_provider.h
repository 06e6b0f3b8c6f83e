#pragma once

#include "services/suppliers/invoice_reader.h"
#include "state/provider.h"

namespace ravelin {

// How this device reaches the AI service: the deployment's address for it on the
// application's network. The invoice reader and the price-list reader send on it.
extern const state::Provider<InvoiceReaderTransport> invoiceReaderTransportProvider;

} // namespace ravelin
