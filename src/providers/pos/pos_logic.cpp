#include "providers/pos/pos_logic.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerPosLogic(AreaRegistry&) {}

} // namespace ravelin
