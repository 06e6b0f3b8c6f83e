/*
 * Hands the registry's settings, repositories and open-work collections to the pos functions that
 * fill them, and does nothing else.
 */
#include "providers/pos/pos_logic.h"

#include "providers/area_registry.h"
#include "providers/pos/pos_open_work.h"
#include "providers/pos/pos_repositories.h"
#include "providers/pos/pos_settings.h"

namespace ravelin {

void registerPosLogic(AreaRegistry& registry)
{
    addPosSettings(registry.settings());
    addPosRepositories(registry.repositories());
    addPosOpenWork(registry.openWork());
}

} // namespace ravelin
