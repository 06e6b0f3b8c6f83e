#pragma once

namespace ravelin {

class AreaRegistry;

// The payables area's one entry: its logic, its routes with the invoice detail screen,
// and the supplier screens' invoice editor.
void registerPayablesArea(AreaRegistry& registry);

} // namespace ravelin
