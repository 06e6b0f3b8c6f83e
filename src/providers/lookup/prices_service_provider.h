#pragma once

#include "prices_api/prices_service.h"
#include "state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

inline const QString kNoPricesKeyMessage = QStringLiteral("No PricesAPI key configured \u2014 add it in Settings.");
inline const QString kPricesNotSetUpMessage = QStringLiteral(
    "The web price lookup is not set up for this installation: its deployment settings name no \"pricesApiBaseUrl\".");

// How the price-comparison service is reached: the deployment's address and the network.
extern const state::Provider<PricesTransport> pricesTransportProvider;
// The service with the key held, always for "gb"; none while the key is not loaded or
// empty, or the deployment names no address. Read it at the moment of use.
extern const state::Provider<std::shared_ptr<const PricesService>> pricesServiceProvider;

// Why there is no service now (kPricesNotSetUpMessage before kNoPricesKeyMessage);
// none while there is one.
std::optional<QString> pricesServiceMissing(state::ProviderContainer& container);

} // namespace ravelin
