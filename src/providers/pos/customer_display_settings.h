#pragma once

#include "providers/setting_notifier.h"

#include <optional>

namespace ravelin {

// This till publishes its live sale to a paired display (per device).
extern const state::NotifierProvider<Setting<bool>> customerDisplayEnabledProvider;
// This device runs as a customer display (per device).
extern const state::NotifierProvider<Setting<bool>> customerDisplayModeProvider;
// The pairing of a display: the till and store it follows; clearing removes the key.
extern const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedTillProvider;
extern const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedStoreProvider;

} // namespace ravelin
