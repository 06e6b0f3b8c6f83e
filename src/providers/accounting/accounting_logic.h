#pragma once

namespace ravelin {

class AreaRegistry;

// What the accounting area adds without its screens: its repositories and the lists
// a full data sync reloads.
void registerAccountingLogic(AreaRegistry& registry);

} // namespace ravelin
