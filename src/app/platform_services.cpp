#include "app/platform_services.h"

#include "platform/auth/embedded_auth_service.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/document_store/local_document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/paths.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"

#include <QDir>
#include <QNetworkAccessManager>

namespace ravelin::app {

EmbeddedPaths EmbeddedPaths::forThisUser()
{
    const QString support = platform::applicationSupportDir();
    return {platform::LocalDocumentStore::defaultFilePath(), QDir(support).filePath(QStringLiteral("files"))};
}

std::vector<state::ProviderOverride> platformOverrides(const PlatformServices& services)
{
    using namespace state;
    const EmbeddedPaths paths = services.embedded;
    return {
        overrideWithValue(boxStoreProvider, services.boxes),
        overrideWithValue(preferencesProvider, services.preferences),
        overrideWithValue(secureStoreProvider, services.secureStore),
        overrideWithValue(deploymentSettingsProvider, services.deployment),
        overrideProvider(documentStoreProvider,
            std::function<std::shared_ptr<platform::DocumentStore>(Ref&)>([paths](Ref&) {
                return std::make_shared<platform::LocalDocumentStore>(paths.documentStoreFile);
            })),
        overrideProvider(authServiceProvider, std::function<std::shared_ptr<platform::AuthService>(Ref&)>([paths](Ref& ref) {
            return std::make_shared<platform::EmbeddedAuthService>(paths.documentStoreFile, ref.read(deviceIdProvider));
        })),
        overrideProvider(fileStorageProvider, std::function<std::shared_ptr<platform::FileStorage>(Ref&)>([paths](Ref&) {
            return std::make_shared<platform::LocalFileStorage>(paths.fileStorageFolder);
        })),
        overrideProvider(cloudFunctionsProvider, std::function<std::shared_ptr<platform::CloudFunctions>(Ref&)>([](Ref&) {
            return std::make_shared<platform::EmbeddedCloudFunctions>();
        })),
        overrideProvider(networkAccessProvider, std::function<QNetworkAccessManager*(Ref& ref)>([](Ref& ref) {
            auto* network = new QNetworkAccessManager();
            ref.onDispose([network] { network->deleteLater(); });
            return network;
        })),
    };
}

} // namespace ravelin::app
