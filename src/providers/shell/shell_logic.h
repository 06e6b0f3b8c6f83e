#pragma once

namespace ravelin {

class AreaRegistry;

// What the shell area adds without its screens: its settings, repositories and the lists
// a full data sync reloads.
void registerShellLogic(AreaRegistry& registry);

} // namespace ravelin
