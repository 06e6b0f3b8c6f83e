#pragma once

namespace ravelin {

class AreaRegistry;

// The lookup area's one entry: its logic and its screens.
void registerLookupArea(AreaRegistry& registry);

} // namespace ravelin
