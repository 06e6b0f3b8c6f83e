#pragma once

namespace ravelin {

class AreaRegistry;

// The stock area's one entry: its logic and its screens.
void registerStockArea(AreaRegistry& registry);

} // namespace ravelin
