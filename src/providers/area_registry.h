#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin::navigation {
class RouteTable;
}

namespace ravelin {

class AreaRepositories;
class AreaServices;
class OpenWorkKinds;
class AreaSettings;
class FullSyncLists;
class RecordReferences;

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

    // Every screen's route and the side navigation's groups.
    navigation::RouteTable& routes() { return *routes_; }
    const navigation::RouteTable& routes() const { return *routes_; }

    // Every setting with its holder; the kernel's own are there from the start.
    AreaSettings& settings() { return *settings_; }
    const AreaSettings& settings() const { return *settings_; }

    // One repository of each stored area, for the checks that walk them all.
    AreaRepositories& repositories() { return *repositories_; }
    const AreaRepositories& repositories() const { return *repositories_; }

    // The shared lists a full data sync reloads, in the order they were added.
    FullSyncLists& fullSync() { return *fullSync_; }
    const FullSyncLists& fullSync() const { return *fullSync_; }

    // The stored fields that name records of other collections.
    RecordReferences& references() { return *references_; }
    const RecordReferences& references() const { return *references_; }

    // What an area does for the kernel's widgets, behind the kernel's interfaces.
    AreaServices& services() { return *services_; }
    const AreaServices& services() const { return *services_; }

    // The journaled operations the open-work list finishes or gives up, by kind.
    OpenWorkKinds& openWork() { return *openWork_; }
    const OpenWorkKinds& openWork() const { return *openWork_; }

private:
    std::unique_ptr<navigation::RouteTable> routes_;
    std::unique_ptr<AreaSettings> settings_;
    std::unique_ptr<AreaRepositories> repositories_;
    std::unique_ptr<FullSyncLists> fullSync_;
    std::unique_ptr<RecordReferences> references_;
    std::unique_ptr<AreaServices> services_;
    std::unique_ptr<OpenWorkKinds> openWork_;
};

// The registry's route table, keeping the registry alive for as long as it is held.
std::shared_ptr<const navigation::RouteTable> routeTableOf(std::shared_ptr<const AreaRegistry> registry);

// The application's registry; one of the kernel's settings alone unless start-up, or a test,
// supplies its own.
extern const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider;

// The settings the store configuration mirror works from: those of the application's
// registry, the kernel's own included.
extern const state::Provider<std::shared_ptr<const AreaSettings>> settingsTableProvider;

} // namespace ravelin
