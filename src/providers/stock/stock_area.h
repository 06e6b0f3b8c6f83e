#pragma once

namespace ravelin {

class AreaRegistry;

// The stock area's one entry.
void registerStockArea(AreaRegistry& registry);

} // namespace ravelin
