#include "providers/area_registry.h"

#include "providers/area_settings.h"
#include "state/provider_container.h"

namespace ravelin {

AreaRegistry::AreaRegistry() : settings_(std::make_unique<AreaSettings>()) {}
AreaRegistry::~AreaRegistry() = default;

const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider(
    QStringLiteral("areaRegistryProvider"), [](state::Ref&) { return std::make_shared<const AreaRegistry>(); });

} // namespace ravelin
