#include "providers/area_registry.h"

#include "navigation/route_table.h"
#include "providers/area_repositories.h"
#include "providers/area_services.h"
#include "providers/area_settings.h"
#include "providers/full_sync_lists.h"
#include "repositories/record_references.h"
#include "state/provider_container.h"

namespace ravelin {

AreaRegistry::AreaRegistry()
    : routes_(std::make_unique<navigation::RouteTable>())
    , settings_(std::make_unique<AreaSettings>())
    , repositories_(std::make_unique<AreaRepositories>())
    , fullSync_(std::make_unique<FullSyncLists>())
    , references_(std::make_unique<RecordReferences>())
    , services_(std::make_unique<AreaServices>())
{
}
AreaRegistry::~AreaRegistry() = default;

std::shared_ptr<const navigation::RouteTable> routeTableOf(std::shared_ptr<const AreaRegistry> registry)
{
    const navigation::RouteTable* routes = &registry->routes();
    return {std::move(registry), routes};
}

const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider(
    QStringLiteral("areaRegistryProvider"), [](state::Ref&) { return std::make_shared<const AreaRegistry>(); });

} // namespace ravelin
