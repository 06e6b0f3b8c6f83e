#pragma once

namespace ravelin {

class AreaRegistry;

// The pricing area's one entry.
void registerPricingArea(AreaRegistry& registry);

} // namespace ravelin
