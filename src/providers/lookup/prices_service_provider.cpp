/*
 * Builds the price lookup service from the deployment's address, the network access and the stored
 * key, and explains its absence. The service provider watches the transport provider and the key,
 * so a change to one of them leads to a newly built service. pricesServiceMissing reads the same
 * providers to choose its message.
 */
#include "providers/lookup/prices_service_provider.h"

#include "providers/lookup/prices_api_key_provider.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<PricesTransport> pricesTransportProvider(
    QStringLiteral("pricesTransportProvider"), [](state::Ref& ref) {
        PricesTransport transport;
        transport.baseUrl = QUrl(ref.watch(deploymentSettingsProvider).pricesApiBaseUrl);
        transport.network = ref.watch(networkAccessProvider);
        return transport;
    });

const state::Provider<std::shared_ptr<const PricesService>> pricesServiceProvider(
    QStringLiteral("pricesServiceProvider"), [](state::Ref& ref) -> std::shared_ptr<const PricesService> {
        const PricesTransport transport = ref.watch(pricesTransportProvider);
        const QString key = ref.watch(pricesApiKeyProvider).valueOr(QString());
        if (key.isEmpty() || transport.baseUrl.isEmpty())
            return nullptr;
        return std::make_shared<const PricesService>(transport, key, QStringLiteral("gb"));
    });

std::optional<QString> pricesServiceMissing(state::ProviderContainer& container)
{
    if (container.read(pricesServiceProvider))
        return std::nullopt;
    // The service is null for two reasons, an empty address or an empty key, so once the address
    // is ruled out the key is what is missing.
    if (container.read(pricesTransportProvider).baseUrl.isEmpty())
        return kPricesNotSetUpMessage;
    return kNoPricesKeyMessage;
}

} // namespace ravelin
