#pragma once

#include "services/alert_sound_service.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {

// The program's one sound service. Start-up supplies the one with audio players;
// without it (a test's container) the service is silent.
extern const state::Provider<std::shared_ptr<AlertSoundService>> alertSoundServiceProvider;

} // namespace ravelin
