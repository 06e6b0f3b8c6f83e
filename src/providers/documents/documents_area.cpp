#include "providers/documents/documents_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerDocumentsArea(AreaRegistry&) {}

} // namespace ravelin
