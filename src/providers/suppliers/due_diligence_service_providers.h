#pragma once

#include "services/suppliers/awrs_service.h"
#include "services/suppliers/hmrc_check_service.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {

// The AWRS register client of this device, on the deployment's register address; a
// look-up still running when it is rebuilt finishes on the one it began with.
extern const state::Provider<std::shared_ptr<AwrsService>> awrsServiceProvider;
// The client of the shop's VAT number check and company lookup functions.
extern const state::Provider<std::shared_ptr<HmrcCheckService>> hmrcCheckServiceProvider;

} // namespace ravelin
