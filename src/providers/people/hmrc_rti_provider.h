#pragma once

#include "services/people/hmrc_rti_service.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {

// The RTI engine's client of this installation: the deployment's engine addresses and
// channel, the network and the secure store. A submission under way keeps the client it
// began with.
extern const state::Provider<std::shared_ptr<HmrcRtiService>> hmrcRtiServiceProvider;

} // namespace ravelin
