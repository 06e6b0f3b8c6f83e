/*
 * Hands the registry's collection of repositories to the documents area's own function, which
 * fills it.
 */
#include "providers/documents/documents_area.h"

#include "providers/area_registry.h"
#include "providers/documents/documents_repositories.h"

namespace ravelin {

void registerDocumentsArea(AreaRegistry& registry)
{
    addDocumentsRepositories(registry.repositories());
}

} // namespace ravelin
