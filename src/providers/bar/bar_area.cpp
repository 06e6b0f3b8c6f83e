/*
 * Adds the bar area's repositories to the registry, by way of addBarRepositories alone.
 */
#include "providers/bar/bar_area.h"

#include "providers/area_registry.h"
#include "providers/bar/bar_repositories.h"

namespace ravelin {

void registerBarArea(AreaRegistry& registry)
{
    addBarRepositories(registry.repositories());
}

} // namespace ravelin
