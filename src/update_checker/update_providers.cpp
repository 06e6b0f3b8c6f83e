/*
 * Makes the update service and its state available through the state container. The state provider
 * watches the service provider, starts from the service's present state and takes it over again at
 * each changed signal.
 */
#include "update_checker/update_providers.h"

#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<UpdateService>> updateServiceProvider(
    QStringLiteral("updateServiceProvider"), [](state::Ref&) { return std::make_shared<UpdateService>(); });

const state::NotifierProvider<UpdateStateNotifier> updateStateProvider(QStringLiteral("updateStateProvider"));

UpdateState UpdateStateNotifier::build(state::Ref& ref)
{
    const std::shared_ptr<UpdateService> service = ref.watch(updateServiceProvider);
    // The lambda holds a plain pointer: a shared one, stored in the service's own connection,
    // would keep the service alive through itself.
    UpdateService* raw = service.get();
    const QMetaObject::Connection connection
        = connect(raw, &UpdateService::changed, this, [this, raw] { setState(raw->state()); });
    // The container keeps the service while this notifier watches it.
    ref.onDispose([connection] { disconnect(connection); });
    return raw->state();
}

} // namespace ravelin
