/*
 * Declares the platform services as providers with no value of their own: reading one that was not
 * overridden throws an Error naming it. The two functions at the end catch that Error for the
 * deployment settings and answer with a default, so they also work in a container that was given
 * none.
 */
#include "providers/platform_providers.h"

#include "platform/error.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {
template <typename T>
state::Provider<T> supplied(const char* name)
{
    // Only the pointer to the name is captured, so the characters must outlive the provider; the
    // string literals passed below do.
    return state::Provider<T>(QString::fromLatin1(name), [name](state::Ref&) -> T {
        throw Error(QStringLiteral("%1 was not supplied to the application").arg(QLatin1String(name)));
    });
}
} // namespace

// A plain pointer, unlike the shared services: the provider does not keep the object alive, so its
// owner must hold it for as long as it is read.
const state::Provider<platform::BoxStore*> boxStoreProvider = supplied<platform::BoxStore*>("boxStoreProvider");
const state::Provider<std::shared_ptr<platform::Preferences>> preferencesProvider =
    supplied<std::shared_ptr<platform::Preferences>>("preferencesProvider");
const state::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider =
    supplied<std::shared_ptr<platform::SecureStore>>("secureStoreProvider");
const state::Provider<platform::DeploymentSettings> deploymentSettingsProvider =
    supplied<platform::DeploymentSettings>("deploymentSettingsProvider");

const state::Provider<std::shared_ptr<platform::DocumentStore>> documentStoreProvider =
    supplied<std::shared_ptr<platform::DocumentStore>>("documentStoreProvider");
const state::Provider<std::shared_ptr<platform::AuthService>> authServiceProvider =
    supplied<std::shared_ptr<platform::AuthService>>("authServiceProvider");
const state::Provider<std::shared_ptr<platform::FileStorage>> fileStorageProvider =
    supplied<std::shared_ptr<platform::FileStorage>>("fileStorageProvider");
const state::Provider<std::shared_ptr<platform::CloudFunctions>> cloudFunctionsProvider =
    supplied<std::shared_ptr<platform::CloudFunctions>>("cloudFunctionsProvider");
const state::Provider<QNetworkAccessManager*> networkAccessProvider =
    supplied<QNetworkAccessManager*>("networkAccessProvider");
const state::Provider<std::shared_ptr<platform::DesktopLauncher>> desktopLauncherProvider =
    supplied<std::shared_ptr<platform::DesktopLauncher>>("desktopLauncherProvider");

QString supportAddress(state::ProviderContainer& container)
{
    try {
        return container.read(deploymentSettingsProvider).supportEmail;
    } catch (const Error&) {
        // Any Error from the read counts as no settings, not just the one thrown by supplied;
        // other exception types reach the caller.
        return {};
    }
}

bool runsOnEmbeddedServices(state::ProviderContainer& container)
{
    try {
        return container.read(deploymentSettingsProvider).isEmbedded();
    } catch (const Error&) {
        // Has to be true, not false: without settings there is nothing that names online services
        // to use.
        return true;
    }
}

} // namespace ravelin
