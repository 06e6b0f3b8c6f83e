#pragma once

namespace ravelin {

class AreaRegistry;

// What the pricing area adds without its screens: its repositories.
void registerPricingLogic(AreaRegistry& registry);

} // namespace ravelin
