#pragma once

namespace ravelin {

class AreaRegistry;

// What the accounts area adds without its screens: its settings, repositories and the lists
// a full data sync reloads.
void registerAccountsLogic(AreaRegistry& registry);

} // namespace ravelin
