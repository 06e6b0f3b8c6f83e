#pragma once

namespace ravelin {

class AreaRegistry;

// The people area's one entry: its logic, its routes and the till's clock button.
void registerPeopleArea(AreaRegistry& registry);

} // namespace ravelin
