#pragma once

#include "state/provider.h"

#include "platform/one_shot_timer.h"

#include <QDateTime>

#include <functional>

namespace ravelin {

// The time now; tests replace it with a clock of their own.
extern const state::Provider<std::function<QDateTime()>> clockProvider;
// Milliseconds on a clock that never steps back (a change of the wall clock moves it not
// at all), for windows between two events; tests replace it with a clock of their own.
extern const state::Provider<std::function<qint64()>> elapsedClockProvider;
// New single-shot timers of the event loop; tests replace them with timers their own
// clock drives.
extern const state::Provider<platform::OneShotTimerFactory> timerFactoryProvider;

// This device's id: a version-4 UUID created once and kept in the box "device_info".
extern const state::Provider<QString> deviceIdProvider;

} // namespace ravelin
