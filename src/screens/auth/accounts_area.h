#pragma once

namespace ravelin {

class AreaRegistry;

// The accounts area's one entry: its logic and its screens.
void registerAccountsArea(AreaRegistry& registry);

} // namespace ravelin
