/*
 * Registers the people area by adding its repositories to the registry's shared collection.
 */
#include "providers/people/people_area.h"

#include "providers/area_registry.h"
#include "providers/people/people_repositories.h"

namespace ravelin {

void registerPeopleArea(AreaRegistry& registry)
{
    addPeopleRepositories(registry.repositories());
}

} // namespace ravelin
