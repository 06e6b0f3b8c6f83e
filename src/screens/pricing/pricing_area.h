#pragma once

namespace ravelin {

class AreaRegistry;

// The pricing area's one entry: its logic and its screens.
void registerPricingArea(AreaRegistry& registry);

} // namespace ravelin
