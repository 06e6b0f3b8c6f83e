#pragma once

#include "state/provider.h"

namespace ravelin {

// Whether the running build is a test build: false until the update checker has
// looked.
extern const state::Provider<bool> isTestBuildProvider;

} // namespace ravelin
