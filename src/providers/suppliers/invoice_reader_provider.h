#pragma once

#include "services/suppliers/invoice_reader.h"
#include "state/provider.h"

namespace ravelin {

// How this device reaches the AI invoice reader: the service's own address on the
// application's network.
extern const state::Provider<InvoiceReaderTransport> invoiceReaderTransportProvider;

} // namespace ravelin
