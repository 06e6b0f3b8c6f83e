#include "providers/suppliers/suppliers_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerSuppliersArea(AreaRegistry&) {}

} // namespace ravelin
