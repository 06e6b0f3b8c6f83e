/*
 * Declares the shared providers for keeping the screen awake and handling an idle till, together
 * with the payment flag that the idle controller consults through a hook.
 */
#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <memory>

namespace ravelin::platform {
// Forward declarations are enough here, because the shared pointers only name these types.
class ScreenWakeLock;
}

namespace ravelin {

class TillIdleController;
class WakelockCoordinator;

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
