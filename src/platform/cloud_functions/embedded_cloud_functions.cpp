#include "platform/cloud_functions/embedded_cloud_functions.h"

#include "platform/error.h"

namespace ravelin::platform {

QCoro::Task<QJsonObject> EmbeddedCloudFunctions::call(FunctionCall /*call*/)
{
    throw Error(QStringLiteral("Cloud functions are not configured on this installation."));
    // Makes this a coroutine, so that the failure reaches the caller through its await.
    co_return {};
}

} // namespace ravelin::platform
