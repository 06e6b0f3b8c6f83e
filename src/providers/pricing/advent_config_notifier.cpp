/*
 * Holds the costing defaults in memory and swaps them for the stored ones once a detached read
 * ends. A build returns the built-in defaults, then starts the read if a store is bound; a save
 * replaces the held value before it writes. A generation number, raised by build, disposal and
 * save, tells a finished read whether its result is still wanted.
 */
#include "providers/pricing/advent_config_notifier.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pricing/firestore_advent_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<AdventConfigNotifier> adventConfigProvider(QStringLiteral("adventConfigProvider"));

AdventConfig AdventConfigNotifier::build(state::Ref& ref)
{
    ++generation_;
    ref.onDispose([this] { ++generation_; });
    bound_ = !ref.watch(listenerStoreIdProvider).isEmpty();
    repository_ = ref.watch(adventRepositoryProvider);
    return AdventConfig();
}

void AdventConfigNotifier::didBuild(state::Ref&)
{
    if (bound_)
        platform::startDetached(load(QPointer(this), generation_, repository_), kLogSource);
}

QCoro::Task<> AdventConfigNotifier::load(
    QPointer<AdventConfigNotifier> self, int generation, std::shared_ptr<FirestoreAdventRepository> repository)
{
    try {
        AdventConfig config = co_await repository->getConfig();
        // If a save raised the generation from 1 to 2 while the read ran, the read still carries 1
        // and its result is dropped.
        if (self && self->generation_ == generation)
            self->setState(std::move(config));
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("config/advent could not be read: ") + errorMessage(e));
    }
}

QCoro::Task<> AdventConfigNotifier::save(AdventConfig config)
{
    // A load still under way would put back what this replaces.
    ++generation_;
    setState(config);
    // A rebuild during the write may replace the member; the local copy keeps this repository
    // alive until the write ends.
    const std::shared_ptr<FirestoreAdventRepository> repository = repository_;
    co_await repository->saveConfig(std::move(config));
}

} // namespace ravelin
