#include "providers/suppliers/suppliers_area.h"

#include "providers/area_registry.h"
#include "providers/suppliers/suppliers_settings.h"

namespace ravelin {

void registerSuppliersArea(AreaRegistry& registry) { addSuppliersSettings(registry.settings()); }

} // namespace ravelin
