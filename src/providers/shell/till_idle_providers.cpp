/*
 * Wires the till's idle handling together: the controller receives the wakelock coordinator, which
 * receives the screen wake lock. The controller sees the rest of the application only through
 * hooks for the clock, the payment flag and the current staff member. Reading the idle provider
 * therefore creates the others as needed.
 */
#include "providers/shell/till_idle_providers.h"

#include "platform/screen_wake_lock.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "services/shell/till_idle_controller.h"
#include "services/shell/wakelock_coordinator.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<platform::ScreenWakeLock>> screenWakeLockProvider(
    QStringLiteral("screenWakeLockProvider"), [](state::Ref&) -> std::shared_ptr<platform::ScreenWakeLock> {
        return std::make_shared<platform::SessionScreenWakeLock>();
    });

const state::Provider<std::shared_ptr<WakelockCoordinator>> wakelockCoordinatorProvider(
    QStringLiteral("wakelockCoordinatorProvider"),
    [](state::Ref& ref) { return std::make_shared<WakelockCoordinator>(ref.read(screenWakeLockProvider)); });

const state::Provider<std::shared_ptr<TillIdleController>> tillIdleProvider(
    QStringLiteral("tillIdleProvider"), [](state::Ref& ref) {
        // The hooks keep the container instead of values, so each call sees the present payment
        // flag and user rather than those at creation.
        state::ProviderContainer* container = &ref.container();
        TillIdleController::Hooks hooks{
            ref.read(clockProvider),
            [container] { return container->read(posPaymentBusyProvider); },
            [container] { return container->read(currentAppUserProvider).has_value(); },
            [container] { container->notifier(currentAppUserProvider).select(std::nullopt); },
        };
        return std::make_shared<TillIdleController>(ref.read(wakelockCoordinatorProvider), std::move(hooks));
    });

const state::NotifierProvider<PosPaymentBusyNotifier> posPaymentBusyProvider(QStringLiteral("posPaymentBusyProvider"));

} // namespace ravelin
