#pragma once

namespace ravelin {

class AreaRegistry;

// What the pos area adds without its screens: its settings, repositories and the lists
// a full data sync reloads.
void registerPosLogic(AreaRegistry& registry);

} // namespace ravelin
