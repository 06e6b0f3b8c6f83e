#include "providers/area_registry.h"

#include "state/provider_container.h"

namespace ravelin {

AreaRegistry::AreaRegistry() = default;
AreaRegistry::~AreaRegistry() = default;

const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider(
    QStringLiteral("areaRegistryProvider"), [](state::Ref&) { return std::make_shared<const AreaRegistry>(); });

} // namespace ravelin
