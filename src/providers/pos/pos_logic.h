#pragma once

namespace ravelin {

class AreaRegistry;

// What the pos area adds without its screens: its settings, repositories, the lists
// a full data sync reloads and the tabs' payments for the open-work list.
void registerPosLogic(AreaRegistry& registry);

} // namespace ravelin
