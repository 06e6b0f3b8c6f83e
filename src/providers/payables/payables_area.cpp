#include "providers/payables/payables_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerPayablesArea(AreaRegistry&) {}

} // namespace ravelin
