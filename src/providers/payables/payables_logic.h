#pragma once

namespace ravelin {

class AreaRegistry;

// What the payables area adds without its screens: its repositories, the lists a full
// data sync reloads, its routes and what it does for the supplier screens.
void registerPayablesLogic(AreaRegistry& registry);

} // namespace ravelin
