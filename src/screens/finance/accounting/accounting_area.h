#pragma once

namespace ravelin {

class AreaRegistry;

// The accounting area's one entry: its logic and its screens.
void registerAccountingArea(AreaRegistry& registry);

} // namespace ravelin
