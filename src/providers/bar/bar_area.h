#pragma once

namespace ravelin {

class AreaRegistry;

// The bar area's one entry.
void registerBarArea(AreaRegistry& registry);

} // namespace ravelin
