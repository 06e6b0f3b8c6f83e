#pragma once

#include "platform/deployment_settings.h"
#include "state/provider.h"

#include <memory>

class QNetworkAccessManager;

namespace ravelin::platform {
class AuthService;
class BoxStore;
class CloudFunctions;
class DesktopLauncher;
class DocumentStore;
class FileStorage;
class Preferences;
class SecureStore;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
} // namespace ravelin::state

namespace ravelin {

// The platform services the application root is given. Start-up (or a test) supplies
// each one as an override when it creates the container; reading one that was not
// supplied is a programming error and fails loudly.
extern const state::Provider<platform::BoxStore*> boxStoreProvider;
extern const state::Provider<std::shared_ptr<platform::Preferences>> preferencesProvider;
extern const state::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider;
extern const state::Provider<platform::DeploymentSettings> deploymentSettingsProvider;
// The named document database every store path and root collection resolves in.
extern const state::Provider<std::shared_ptr<platform::DocumentStore>> documentStoreProvider;
extern const state::Provider<std::shared_ptr<platform::AuthService>> authServiceProvider;
extern const state::Provider<std::shared_ptr<platform::FileStorage>> fileStorageProvider;
extern const state::Provider<std::shared_ptr<platform::CloudFunctions>> cloudFunctionsProvider;
extern const state::Provider<QNetworkAccessManager*> networkAccessProvider;
// Starts other programs of the desktop and opens addresses (the mail program for a
// problem report); tests give a recording one.
extern const state::Provider<std::shared_ptr<platform::DesktopLauncher>> desktopLauncherProvider;

// The support e-mail address of the deployment, or empty where the container was given
// no deployment settings (a test's); the screens that offer it leave it out then.
QString supportAddress(state::ProviderContainer& container);

// Whether the program runs on its embedded services (accounts and store on this
// machine): so where the container was given no deployment settings (a test's).
bool runsOnEmbeddedServices(state::ProviderContainer& container);

} // namespace ravelin
