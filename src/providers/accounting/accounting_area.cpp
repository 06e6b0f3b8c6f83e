#include "providers/accounting/accounting_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerAccountingArea(AreaRegistry&) {}

} // namespace ravelin
