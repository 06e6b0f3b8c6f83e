#pragma once

namespace ravelin {

class AreaRegistry;

// The payables area's one entry.
void registerPayablesArea(AreaRegistry& registry);

} // namespace ravelin
