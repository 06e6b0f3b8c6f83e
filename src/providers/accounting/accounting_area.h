#pragma once

namespace ravelin {

class AreaRegistry;

// The accounting area's one entry.
void registerAccountingArea(AreaRegistry& registry);

} // namespace ravelin
