#pragma once

#include "state/provider.h"

#include "platform/one_shot_timer.h"

#include <QDateTime>

#include <functional>

namespace ravelin {

// The time now; tests replace it with a clock of their own.
extern const state::Provider<std::function<QDateTime()>> clockProvider;
// New single-shot timers of the event loop; tests replace them with timers their own
// clock drives.
extern const state::Provider<platform::OneShotTimerFactory> timerFactoryProvider;

// This device's id: a version-4 UUID created once and kept in the box "device_info".
extern const state::Provider<QString> deviceIdProvider;

} // namespace ravelin
