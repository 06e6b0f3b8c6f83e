#pragma once

namespace ravelin {

class AreaRegistry;

// The purchasing area's logic: repositories, references, lists, settings, open work
// and routes.
void registerPurchasingLogic(AreaRegistry& registry);

} // namespace ravelin
