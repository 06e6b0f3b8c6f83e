#pragma once

namespace ravelin {

class AreaRegistry;

// The suppliers area's one entry.
void registerSuppliersArea(AreaRegistry& registry);

} // namespace ravelin
