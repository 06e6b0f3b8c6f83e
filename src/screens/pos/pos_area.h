#pragma once

namespace ravelin {

class AreaRegistry;

// The pos area's one entry: its logic and its screens.
void registerPosArea(AreaRegistry& registry);

} // namespace ravelin
