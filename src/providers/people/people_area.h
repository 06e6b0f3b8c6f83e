#pragma once

namespace ravelin {

class AreaRegistry;

// The people area's one entry.
void registerPeopleArea(AreaRegistry& registry);

} // namespace ravelin
