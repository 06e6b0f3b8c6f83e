/*
 * Assembles the list of provider overrides that connects the application to its platform services.
 * Services built beforehand go in as values, the others as factories that the container calls with
 * a Ref, through which they read the providers they depend on. The deployment settings select one
 * of two sets of factories, embedded or cloud. Both sets cover the same four providers, so the
 * rest of the program reads the same interfaces in either case.
 */
#include "app/platform_services.h"

#include "app/multimedia_alert_sounds.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/desktop_launcher.h"
#include "platform/document_store/local_document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/paths.h"
#include "providers/alert_sound_provider.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/print_dialog_provider.h"
#include "state/provider_container.h"
#include "widgets/pdf_printing.h"

#include <QApplication>

#include <QDir>
#include <QNetworkAccessManager>

namespace ravelin::app {

EmbeddedPaths EmbeddedPaths::forThisUser()
{
    const QString support = platform::applicationSupportDir();
    // The document store names its own default file; uploaded files go into a "files" folder under
    // the support folder.
    return {platform::LocalDocumentStore::defaultFilePath(), QDir(support).filePath(QStringLiteral("files"))};
}

namespace {

using namespace state;

// Naming the interface in the function type lets a lambda return a shared pointer to the concrete
// class, which converts on return.
template <typename T> using Factory = std::function<std::shared_ptr<T>(Ref&)>;

// The ID token of whoever is signed in to the sign-in service.
platform::IdTokenSource tokensOf(std::shared_ptr<platform::AuthService> auth)
{
    // The returned function shares ownership of the sign-in service, so the service outlives
    // everything that may still ask it for a token. It asks anew on each call instead of keeping a
    // token, so a changed account or a renewed token is picked up.
    return [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
}

// The factories capture the paths by value, as they may run after the caller's settings are gone.
std::vector<ProviderOverride> embeddedServices(const EmbeddedPaths& paths)
{
    return {
        overrideProvider(documentStoreProvider, Factory<platform::DocumentStore>([paths](Ref&) {
            return std::make_shared<platform::LocalDocumentStore>(paths.documentStoreFile);
        })),
        overrideProvider(authServiceProvider, Factory<platform::AuthService>([paths](Ref& ref) {
            // Sign-in gets the same file as the document store, so a change to that path must
            // reach both services.
            return std::make_shared<platform::EmbeddedAuthService>(paths.documentStoreFile, ref.read(deviceIdProvider));
        })),
        overrideProvider(fileStorageProvider, Factory<platform::FileStorage>([paths](Ref&) {
            return std::make_shared<platform::LocalFileStorage>(paths.fileStorageFolder);
        })),
        overrideProvider(cloudFunctionsProvider, Factory<platform::CloudFunctions>([](Ref&) {
            return std::make_shared<platform::EmbeddedCloudFunctions>();
        })),
    };
}

// Needs deployment.cloud to hold a value; platformOverrides comes here only when isEmbedded() is
// false.
std::vector<ProviderOverride> cloudServices(const platform::DeploymentSettings& deployment, const CloudEndpoints& at)
{
    // Copied out so that each factory can keep its own copy beyond this call.
    const platform::CloudOptions cloud = *deployment.cloud;
    return {
        overrideProvider(authServiceProvider, Factory<platform::AuthService>([cloud, at](Ref& ref) {
            platform::CloudAuthOptions options;
            options.apiKey = cloud.apiKey;
            options.identityToolkitUrl = at.identityToolkit;
            options.secureTokenUrl = at.secureToken;
            return std::make_shared<platform::CloudAuthService>(
                options, *ref.read(networkAccessProvider), ref.read(secureStoreProvider));
        })),
        overrideProvider(documentStoreProvider, Factory<platform::DocumentStore>([cloud, at, deployment](Ref& ref) {
            platform::FirestoreRestOptions options;
            options.projectId = cloud.projectId;
            options.baseUrl = at.firestore;
            options.deviceId = ref.read(deviceIdProvider);
            // The settings hold plain millisecond counts; the chrono type carries the unit from
            // here on.
            options.pollInterval = std::chrono::milliseconds(deployment.listenerPollIntervalMs);
            options.longestPollInterval = std::chrono::milliseconds(deployment.listenerLongestPollIntervalMs);
            // Requests go through the one shared network manager. Reading the sign-in provider
            // here means the sign-in service is made before the store, so sign-in must not in turn
            // read the document store.
            return std::make_shared<platform::FirestoreRestStore>(
                options, *ref.read(networkAccessProvider), tokensOf(ref.read(authServiceProvider)));
        })),
        overrideProvider(fileStorageProvider, Factory<platform::FileStorage>([cloud, at](Ref& ref) {
            return std::make_shared<platform::CloudFileStorage>(
                platform::CloudFileStorageOptions{cloud.storageBucket, at.storage}, *ref.read(networkAccessProvider),
                tokensOf(ref.read(authServiceProvider)));
        })),
        overrideProvider(cloudFunctionsProvider,
            Factory<platform::CloudFunctions>(
                [host = deployment.functionsHost](Ref& ref) -> std::shared_ptr<platform::CloudFunctions> {
                    // A cloud deployment without a functions host runs the embedded functions,
                    // while its sign-in, documents and files stay in the cloud. The lambda spells
                    // out its return type because the two branches make different classes.
                    if (host.isEmpty())
                        return std::make_shared<platform::EmbeddedCloudFunctions>();
                    return std::make_shared<platform::HttpsCloudFunctions>(
                        host, *ref.read(networkAccessProvider), tokensOf(ref.read(authServiceProvider)));
                })),
    };
}

} // namespace

std::vector<state::ProviderOverride> platformOverrides(const PlatformServices& services)
{
    std::vector<ProviderOverride> overrides{
        overrideWithValue(boxStoreProvider, services.boxes),
        overrideWithValue(preferencesProvider, services.preferences),
        overrideWithValue(secureStoreProvider, services.secureStore),
        overrideWithValue(deploymentSettingsProvider, services.deployment),
        overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(
            desktopLauncherProvider, std::make_shared<platform::SystemDesktopLauncher>()),
        overrideProvider(alertSoundServiceProvider, std::function<std::shared_ptr<AlertSoundService>(Ref&)>([](Ref&) {
            return std::make_shared<MultimediaAlertSounds>();
        })),
        overrideWithValue(pdfPrintDialogProvider,
            PdfPrintDialog([](QByteArray pdf, QString fileName) {
                // The active window is looked up at each print, so the dialog belongs to the
                // window in use at that moment; it is null when none of the program's windows is
                // active.
                return ui::printPdf(std::move(pdf), QApplication::activeWindow(), std::move(fileName));
            })),
        overrideProvider(networkAccessProvider, std::function<QNetworkAccessManager*(Ref & ref)>([](Ref& ref) {
            // The manager has no parent and the provider hands out a raw pointer, so the dispose
            // hook is what frees it. deleteLater() leaves the deletion to the event loop instead
            // of destroying it in the middle of the disposal.
            auto* network = new QNetworkAccessManager();
            ref.onDispose([network] { network->deleteLater(); });
            return network;
        })),
    };
    std::vector<ProviderOverride> chosen = services.deployment.isEmbedded()
        ? embeddedServices(services.embedded)
        : cloudServices(services.deployment, services.cloud);
    // The chosen set names none of the providers listed above, so the order of the two parts
    // decides nothing. A service added to one back-end's set needs a counterpart in the other.
    std::move(chosen.begin(), chosen.end(), std::back_inserter(overrides));
    return overrides;
}

} // namespace ravelin::app
