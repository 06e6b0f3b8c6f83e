#pragma once

namespace ravelin {

class AreaRegistry;

// What the bar area adds without its screens: its settings and repositories.
void registerBarLogic(AreaRegistry& registry);

} // namespace ravelin
