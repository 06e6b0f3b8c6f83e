#pragma once

namespace ravelin {

class AreaRegistry;

// What the pricing area adds without its screens: its repositories and the
// activation of new products' shelf labels the catalogue download calls.
void registerPricingLogic(AreaRegistry& registry);

} // namespace ravelin
