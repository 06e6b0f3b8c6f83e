#pragma once

namespace ravelin {

class AreaRegistry;

// The online store area's one entry.
void registerOnlineStoreArea(AreaRegistry& registry);

} // namespace ravelin
