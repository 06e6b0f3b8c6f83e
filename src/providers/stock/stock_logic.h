#pragma once

namespace ravelin {

class AreaRegistry;

// What the stock area adds without its screens: its repositories, settings and the
// session list kept in step with the store.
void registerStockLogic(AreaRegistry& registry);

} // namespace ravelin
