#pragma once

#include "platform/deployment_settings.h"
#include "state/provider.h"

#include <QUrl>

#include <memory>
#include <vector>

namespace ravelin::platform {
class BoxStore;
class Preferences;
class SecureStore;
} // namespace ravelin::platform

namespace ravelin::app {

// Where the embedded back-end keeps its files; tests point it at a folder of their own.
struct EmbeddedPaths {
    QString documentStoreFile;
    QString fileStorageFolder;

    // In the application support folder.
    static EmbeddedPaths forThisUser();
};

// Where the cloud back-end's services answer; tests point them at local stand-ins.
struct CloudEndpoints {
    QUrl firestore = QUrl(QStringLiteral("https://firestore.googleapis.com"));
    QUrl identityToolkit = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com"));
    QUrl secureToken = QUrl(QStringLiteral("https://securetoken.googleapis.com"));
    QUrl storage = QUrl(QStringLiteral("https://firebasestorage.googleapis.com"));
};

struct PlatformServices {
    platform::DeploymentSettings deployment;
    platform::BoxStore* boxes = nullptr;
    std::shared_ptr<platform::Preferences> preferences;
    std::shared_ptr<platform::SecureStore> secureStore;
    EmbeddedPaths embedded;
    CloudEndpoints cloud;
};

// The container overrides that supply the platform services to the application:
// the document store, sign-in, file storage and cloud functions chosen by the
// deployment settings (the embedded ones without cloud options, else the cloud
// project's, as the signed-in account), with the boxes, preferences and secure store
// given.
std::vector<state::ProviderOverride> platformOverrides(const PlatformServices& services);

} // namespace ravelin::app
