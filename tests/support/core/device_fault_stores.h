#pragma once

#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"

#include <map>
#include <memory>
#include <vector>

namespace ravelin::test {

// Each start of each shop device on a store that brings the faults it is armed with
// (CommitFaultStore), all of them setting one flag when a kill strikes. Installed in the
// devices' options before they are made; it must outlive the devices.
class DeviceFaultStores {
public:
    // Each device start's store made one of these, and their kills' waits ended as the
    // devices go.
    void install(ShopDevices::Options& options)
    {
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto store = std::make_shared<CommitFaultStore>(std::move(own), killed);
            live_[deviceId] = store;
            everyStart_.push_back(store);
            return std::shared_ptr<platform::DocumentStore>(store);
        };
        options.endKills = [this] {
            for (const auto& store : everyStart_)
                store->stop();
        };
    }
    // The store of the i-th device's live start.
    CommitFaultStore& of(int i) { return *live_.at(QStringLiteral("till-%1").arg(i + 1)); }

    std::shared_ptr<bool> killed = std::make_shared<bool>(false);

private:
    std::map<QString, std::shared_ptr<CommitFaultStore>> live_; // by device id
    // Every start's, stopped or live.
    std::vector<std::shared_ptr<CommitFaultStore>> everyStart_;
};

} // namespace ravelin::test
