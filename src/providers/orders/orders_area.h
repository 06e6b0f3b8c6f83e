#pragma once

namespace ravelin {

class AreaRegistry;

// The orders area's one entry.
void registerOrdersArea(AreaRegistry& registry);

} // namespace ravelin
