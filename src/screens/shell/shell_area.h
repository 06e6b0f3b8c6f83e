#pragma once

namespace ravelin {

class AreaRegistry;

// The shell area's one entry: its logic and its screens.
void registerShellArea(AreaRegistry& registry);

} // namespace ravelin
