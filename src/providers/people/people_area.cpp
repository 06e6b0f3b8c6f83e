#include "providers/people/people_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerPeopleArea(AreaRegistry&) {}

} // namespace ravelin
