/*
 * Adds the bar area's repositories, then its settings, to the matching collections of the
 * registry.
 */
#include "providers/bar/bar_logic.h"

#include "providers/area_registry.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_settings.h"

namespace ravelin {

void registerBarLogic(AreaRegistry& registry)
{
    addBarRepositories(registry.repositories());
    addBarSettings(registry.settings());
}

} // namespace ravelin
