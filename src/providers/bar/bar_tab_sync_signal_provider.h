#pragma once

#include "state/provider.h"

#include <QString>

namespace ravelin {

// The current bar-tab change signal id, live; nothing while the store id is empty.
extern const state::StreamProvider<QString> barTabSyncSignalProvider;

} // namespace ravelin
