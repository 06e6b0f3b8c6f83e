#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/turn_queue.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Makes the day's spot checks. The state is whether a run is under way on this device.
class DailySpotCheckNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref& ref) override;

    // On an enabled day, a spot check for every enabled location that has none today
    // and no earlier one still in progress, while the catalogue cache holds products;
    // an empty one of today is made again. The settings and the session list are read
    // afresh first (the list is then shown as read, and again after the run), so a
    // check another device made meanwhile is seen; one made at the same moment shares
    // the day's id and only one of them is stored. Runs on this device one after
    // another. A failure reaches the caller; locations done before it keep their checks.
    QCoro::Task<> ensureTodaySpotChecks();

private:
    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<TurnQueue> runs_ = std::make_shared<TurnQueue>();
};

extern const state::NotifierProvider<DailySpotCheckNotifier> dailySpotCheckProvider;

} // namespace ravelin
