#pragma once

#include "platform/cloud_functions/cloud_functions.h"

namespace ravelin::platform {

// The installation runs without the shop's cloud project, so there is no function to
// call: every call fails with a message that says so.
class EmbeddedCloudFunctions : public CloudFunctions {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<QJsonObject> call(FunctionCall call) override;
};

} // namespace ravelin::platform
