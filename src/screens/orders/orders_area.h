#pragma once

namespace ravelin {

class AreaRegistry;

// The orders area's one entry: its routes and screens.
void registerOrdersArea(AreaRegistry& registry);

} // namespace ravelin
