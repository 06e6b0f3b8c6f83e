/*
 * Runs a whole sync in two stages: the registered lists are invalidated first, then each area's
 * step is awaited in turn. Counts and errors gather separately, and the final message is built
 * from one or the other.
 */
#include "providers/full_data_sync.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "platform/error.h"
#include "state/provider_container.h"
#include "utils/counted.h"

namespace ravelin {

void syncAllFirestoreData(state::ProviderContainer& container)
{
    const std::shared_ptr<const AreaRegistry> areas = container.read(areaRegistryProvider);
    areas->fullSync().reloadAll(container);
}

QCoro::Task<FullSyncOutcome> syncAllData(state::ProviderContainer& container)
{
    // Held for the whole coroutine, because the lists and steps used across the waits are
    // references into the registry.
    const std::shared_ptr<const AreaRegistry> areas = container.read(areaRegistryProvider);
    const FullSyncLists& sync = areas->fullSync();
    syncAllFirestoreData(container);
    QStringList brought;
    QStringList failures;
    for (const FullSyncLists::Step& step : sync.steps()) {
        // Caught per step, so one failure doesn't end the loop.
        try {
            const QString counted = co_await step(container);
            // An empty text would leave a stray comma in the joined message.
            if (!counted.isEmpty())
                brought.append(counted);
        } catch (...) {
            failures.append(errorMessage(std::current_exception()));
        }
    }
    // One failure hides all counts: if one step gives "42 products" and another throws, the
    // message is only the error and ok is false.
    if (!failures.isEmpty())
        co_return FullSyncOutcome{failures.join(u' '), false};
    brought.append(counted(sync.names().size(), QStringLiteral("shared list"), QStringLiteral("shared lists")));
    co_return FullSyncOutcome{QStringLiteral("Synced: ") + brought.join(QStringLiteral(", ")) + u'.', true};
}

} // namespace ravelin
