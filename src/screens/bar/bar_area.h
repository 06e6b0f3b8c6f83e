#pragma once

namespace ravelin {

class AreaRegistry;

// The bar area's one entry: its logic and its screens.
void registerBarArea(AreaRegistry& registry);

} // namespace ravelin
