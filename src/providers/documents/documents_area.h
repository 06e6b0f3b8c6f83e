#pragma once

namespace ravelin {

class AreaRegistry;

// The documents area's one entry.
void registerDocumentsArea(AreaRegistry& registry);

} // namespace ravelin
