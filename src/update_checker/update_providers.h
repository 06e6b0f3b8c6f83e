#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "update_checker/update_service.h"

#include <memory>

namespace ravelin {

// The program's update service. Start-up creates it before the container and hands it
// over as an override; without one (a test's container) it is a service that is never
// started.
extern const state::Provider<std::shared_ptr<UpdateService>> updateServiceProvider;

// The service's state, followed live.
class UpdateStateNotifier : public state::Notifier<UpdateState> {
    Q_OBJECT
public:
    UpdateState build(state::Ref& ref) override;
};

extern const state::NotifierProvider<UpdateStateNotifier> updateStateProvider;

} // namespace ravelin
