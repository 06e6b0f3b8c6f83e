#include "providers/area_registry.h"

#include "providers/area_repositories.h"
#include "providers/full_sync_lists.h"
#include "state/provider_container.h"

namespace ravelin {

AreaRegistry::AreaRegistry()
    : repositories_(std::make_unique<AreaRepositories>()),
      fullSync_(std::make_unique<FullSyncLists>())
{
}

AreaRegistry::~AreaRegistry() = default;

const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider(
    QStringLiteral("areaRegistryProvider"), [](state::Ref&) { return std::make_shared<const AreaRegistry>(); });

} // namespace ravelin
