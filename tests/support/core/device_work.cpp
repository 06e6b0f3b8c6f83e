#include "support/core/device_work.h"

#include "platform/error.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

namespace ravelin::test {

DeviceWorkOutcome runOnDevice(ShopDevices& devices, int index, DeviceWork work, const std::shared_ptr<bool>& killed,
    int timeoutMs, const std::function<void()>& meanwhile)
{
    auto failure = std::make_shared<QString>();
    const std::shared_ptr<const bool> done = devices.start(
        [](state::ProviderContainer& device, DeviceWork work, std::shared_ptr<QString> failure) -> QCoro::Task<> {
            try {
                co_await work(device);
            } catch (...) {
                *failure = errorMessage(std::current_exception());
                if (failure->isEmpty())
                    *failure = QStringLiteral("failed");
            }
        }(devices.device(index), std::move(work), failure));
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
