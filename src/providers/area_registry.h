#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

// What the business areas add to the application. Each area has one entry that adds
// its screens' routes, its settings, its repositories and the lists a full data sync
// reloads; the application builds one registry at start from its list of areas, and
// everything that walks routes, settings or collections reads them from here.
class AreaRegistry {
public:
    AreaRegistry();
    ~AreaRegistry();
    AreaRegistry(const AreaRegistry&) = delete;
    AreaRegistry& operator=(const AreaRegistry&) = delete;
};

// The application's registry; an empty one unless start-up, or a test, supplies its own.
extern const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider;

} // namespace ravelin
