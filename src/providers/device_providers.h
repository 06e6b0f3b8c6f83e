#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include "platform/one_shot_timer.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace ravelin::platform {
class ScreenWakeLock;
}

namespace ravelin {

class TillIdleController;
class WakelockCoordinator;

// The time now; tests replace it with a clock of their own.
extern const state::Provider<std::function<QDateTime()>> clockProvider;
// New single-shot timers of the event loop; tests replace them with timers their own
// clock drives.
extern const state::Provider<platform::OneShotTimerFactory> timerFactoryProvider;

// This device's id: a version-4 UUID created once and kept in the box "device_info".
extern const state::Provider<QString> deviceIdProvider;

extern const state::Provider<std::shared_ptr<platform::ScreenWakeLock>> screenWakeLockProvider;
extern const state::Provider<std::shared_ptr<WakelockCoordinator>> wakelockCoordinatorProvider;
extern const state::Provider<std::shared_ptr<TillIdleController>> tillIdleProvider;

// True while the till is taking a payment.
class PosPaymentBusyNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool busy) { setState(busy); }
};
extern const state::NotifierProvider<PosPaymentBusyNotifier> posPaymentBusyProvider;

} // namespace ravelin
