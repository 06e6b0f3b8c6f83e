#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FullSyncLists;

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

    AreaRepositories& repositories() { return *repositories_; }
    const AreaRepositories& repositories() const { return *repositories_; }
    FullSyncLists& fullSync() { return *fullSync_; }
    const FullSyncLists& fullSync() const { return *fullSync_; }

private:
    std::unique_ptr<AreaRepositories> repositories_;
    std::unique_ptr<FullSyncLists> fullSync_;
};

// The application's registry; an empty one unless start-up, or a test, supplies its own.
extern const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider;

} // namespace ravelin
