#include "screens/shell/shell_area.h"

#include "providers/area_registry.h"
#include "providers/shell/shell_logic.h"

namespace ravelin {

void registerShellArea(AreaRegistry& registry)
{
    registerShellLogic(registry);
}

} // namespace ravelin
