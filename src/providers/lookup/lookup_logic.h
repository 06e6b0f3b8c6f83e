#pragma once

namespace ravelin {

class AreaRegistry;

// What the lookup area adds without its screens: its settings.
void registerLookupLogic(AreaRegistry& registry);

} // namespace ravelin
