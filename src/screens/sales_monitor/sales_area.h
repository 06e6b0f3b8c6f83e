#pragma once

namespace ravelin {

class AreaRegistry;

// The sales area's one entry: its logic, then its routes with their screens.
void registerSalesArea(AreaRegistry& registry);

} // namespace ravelin
