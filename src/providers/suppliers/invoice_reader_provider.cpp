/*
 * Puts together the address and the network for requests to the AI service; both are watched, so a
 * change of either gives a new transport.
 */
#include "providers/suppliers/invoice_reader_provider.h"

#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<InvoiceReaderTransport> invoiceReaderTransportProvider(
    QStringLiteral("invoiceReaderTransportProvider"), [](state::Ref& ref) {
        InvoiceReaderTransport transport;
        transport.baseUrl = QUrl(ref.watch(deploymentSettingsProvider).aiServiceBaseUrl);
        transport.network = ref.watch(networkAccessProvider);
        return transport;
    });

} // namespace ravelin
