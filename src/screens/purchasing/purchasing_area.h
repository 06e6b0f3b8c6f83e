#pragma once

namespace ravelin {

class AreaRegistry;

// The purchasing area's one entry.
void registerPurchasingArea(AreaRegistry& registry);

} // namespace ravelin
