/*
 * Passes the registry's settings collection on, so the shell's rows join it.
 */
#include "providers/shell/shell_logic.h"

#include "providers/area_registry.h"
#include "providers/shell/shell_settings.h"

namespace ravelin {

void registerShellLogic(AreaRegistry& registry) { addShellSettings(registry.settings()); }

} // namespace ravelin
