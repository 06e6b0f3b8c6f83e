#include "screens/pos/pos_area.h"

#include "providers/area_registry.h"
#include "providers/pos/pos_logic.h"

namespace ravelin {

void registerPosArea(AreaRegistry& registry)
{
    registerPosLogic(registry);
}

} // namespace ravelin
