/*
 * Builds the client for the RTI engine from the deployment settings, the network access and the
 * secure store. All three are watched, so a change in one of them makes a new client.
 */
#include "providers/people/hmrc_rti_provider.h"

#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <build_info.h>

namespace ravelin {

const state::Provider<std::shared_ptr<HmrcRtiService>> hmrcRtiServiceProvider(
    QStringLiteral("hmrcRtiServiceProvider"), [](state::Ref& ref) {
        const platform::DeploymentSettings& deployment = ref.watch(deploymentSettingsProvider);
        HmrcRtiOptions options;
        options.liveEngine = QUrl(deployment.rtiLiveEngineUrl);
        options.testEngine = QUrl(deployment.rtiTestEngineUrl);
        // The version comes from the build, unlike the other two channel values, which the
        // deployment settings give.
        options.channel = {deployment.rtiChannelUri, deployment.rtiProductName, QString::fromLatin1(build::kVersion)};
        options.network = ref.watch(networkAccessProvider);
        options.secrets = ref.watch(secureStoreProvider);
        return std::make_shared<HmrcRtiService>(std::move(options));
    });

} // namespace ravelin
