#include "app/update_checker_start.h"

#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "update_checker/update_config.h"
#include "update_checker/update_service.h"

namespace ravelin::app {

UpdateConfig updateConfigFor(const platform::DeploymentSettings& deployment)
{
    UpdateConfig config;
    config.storageBucket = deployment.releaseBucket;
    config.downloadHost = QUrl(deployment.releaseDownloadHost);
    config.codeSigningIdentity = deployment.codeSigningIdentity;
    config.androidPackageId = deployment.androidPackageId;
    return config;
}

std::shared_ptr<UpdateService> startUpdateChecker(
    const platform::DeploymentSettings& deployment, std::shared_ptr<platform::Preferences> preferences)
{
    UpdateService::Options options;
    options.preferences = std::move(preferences);
    options.launcher = std::make_shared<platform::SystemDesktopLauncher>();
    auto service = std::make_shared<UpdateService>(std::move(options));
    if (!deployment.releaseBucket.isEmpty())
        platform::startDetached(service->init(updateConfigFor(deployment)), QStringLiteral("update-checker"));
    return service;
}

} // namespace ravelin::app
