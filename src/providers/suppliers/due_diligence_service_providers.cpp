/*
 * Builds the two register clients from the device's settings, network and cloud functions, and
 * builds them anew when something they watch changes.
 */
#include "providers/suppliers/due_diligence_service_providers.h"

#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<AwrsService>> awrsServiceProvider(
    QStringLiteral("awrsServiceProvider"), [](state::Ref& ref) {
        AwrsServiceOptions options;
        options.registerHost = QUrl(ref.watch(deploymentSettingsProvider).awrsRegisterHost);
        options.network = ref.watch(networkAccessProvider);
        // Clock and timers are read, not watched: a new address or network rebuilds the client, a
        // change of these does not.
        options.now = ref.read(clockProvider);
        options.timers = ref.read(timerFactoryProvider);
        return std::make_shared<AwrsService>(std::move(options));
    });

const state::Provider<std::shared_ptr<HmrcCheckService>> hmrcCheckServiceProvider(
    QStringLiteral("hmrcCheckServiceProvider"),
    [](state::Ref& ref) { return std::make_shared<HmrcCheckService>(ref.watch(cloudFunctionsProvider)); });

} // namespace ravelin
