#pragma once

namespace ravelin {

class AreaRegistry;

// The sales area's one entry.
void registerSalesArea(AreaRegistry& registry);

} // namespace ravelin
