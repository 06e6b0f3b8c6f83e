#pragma once

#include "platform/deployment_settings.h"

#include <memory>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {
class UpdateService;
struct UpdateConfig;
} // namespace ravelin

namespace ravelin::app {

// The update checker's configuration from the deployment settings.
UpdateConfig updateConfigFor(const platform::DeploymentSettings& deployment);

// Creates the program's update service and starts it without waiting for it. A
// deployment that names no release bucket gets a service that never checks. This
// platform cannot check an installer's signature, so the service never downloads
// one: a newer release is announced and installed by hand.
std::shared_ptr<UpdateService> startUpdateChecker(
    const platform::DeploymentSettings& deployment, std::shared_ptr<platform::Preferences> preferences);

} // namespace ravelin::app
