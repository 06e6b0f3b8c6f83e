#include "providers/shell/shell_logic.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerShellLogic(AreaRegistry&) {}

} // namespace ravelin
