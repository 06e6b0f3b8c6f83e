#pragma once

#include "platform/deployment_settings.h"
#include "state/provider_container.h"

#include <memory>

namespace ravelin::platform {
class BoxStore;
class Preferences;
class SecureStore;
} // namespace ravelin::platform

namespace ravelin {

// The platform services the application root is given. Start-up (or a test) supplies
// each one as an override when it creates the container; reading one that was not
// supplied is a programming error and fails loudly.
extern const state::Provider<platform::BoxStore*> boxStoreProvider;
extern const state::Provider<std::shared_ptr<platform::Preferences>> preferencesProvider;
extern const state::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider;
extern const state::Provider<platform::DeploymentSettings> deploymentSettingsProvider;

} // namespace ravelin
