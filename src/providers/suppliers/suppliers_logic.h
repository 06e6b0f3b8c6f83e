#pragma once

namespace ravelin {

class AreaRegistry;

// The suppliers area's logic: repositories, lists, settings, references and routes.
void registerSuppliersLogic(AreaRegistry& registry);

} // namespace ravelin
