#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::test {

class ShopDevices;

// How one piece of work on a device ended.
struct DeviceWorkOutcome {
    // It ended, or a kill struck, within the time given.
    bool settled = false;
    // A kill struck it; the device was started again on its disk.
    bool killed = false;
    // Its failure's text; empty when it succeeded (or was killed).
    QString failure;
};

using DeviceWork = std::function<QCoro::Task<>(state::ProviderContainer&)>;

// Runs the work on the shop's device until it ends or the kill `killed` waits for strikes
// (a test::CommitFaultStore sets it), runs `meanwhile` (the faults disarmed), and starts a
// killed device again, its flag cleared. The work runs as the devices' own (start()): one
// a kill left waiting ends as they go (ShopDevices::Options::endKills).
DeviceWorkOutcome runOnDevice(ShopDevices& devices, int index, DeviceWork work, const std::shared_ptr<bool>& killed,
    int timeoutMs, const std::function<void()>& meanwhile = {});

} // namespace ravelin::test
