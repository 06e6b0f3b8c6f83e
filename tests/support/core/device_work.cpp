#include "support/core/device_work.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

namespace ravelin::test {

DeviceWorkOutcome runOnDevice(ShopDevices& devices, int index, DeviceWork work, const std::shared_ptr<bool>& killed,
    int timeoutMs, const std::function<void()>& meanwhile)
{
    auto done = std::make_shared<bool>(false);
    auto failure = std::make_shared<QString>();
    platform::startDetached(
        [](state::ProviderContainer& device, DeviceWork work, std::shared_ptr<bool> done,
            std::shared_ptr<QString> failure) -> QCoro::Task<> {
            try {
                co_await work(device);
            } catch (...) {
                *failure = errorMessage(std::current_exception());
                if (failure->isEmpty())
                    *failure = QStringLiteral("failed");
            }
            *done = true;
        }(devices.device(index), std::move(work), done, failure),
        QStringLiteral("device-work"));
    DeviceWorkOutcome outcome;
    outcome.settled = processUntil([&] { return *done || *killed; }, timeoutMs);
    if (meanwhile)
        meanwhile();
    if (*killed) {
        *killed = false;
        devices.restart(index);
        outcome.killed = true;
        return outcome;
    }
    outcome.failure = *failure;
    return outcome;
}

} // namespace ravelin::test
