#include "providers/pos/pos_logic.h"

#include "providers/area_registry.h"
#include "providers/pos/pos_repositories.h"

namespace ravelin {

void registerPosLogic(AreaRegistry& registry)
{
    addPosRepositories(registry.repositories());
}

} // namespace ravelin
