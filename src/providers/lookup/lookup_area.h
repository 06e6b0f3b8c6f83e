#pragma once

namespace ravelin {

class AreaRegistry;

// The lookup area's one entry.
void registerLookupArea(AreaRegistry& registry);

} // namespace ravelin
