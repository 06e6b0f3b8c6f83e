#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin::navigation {
class RouteTable;
}

namespace ravelin {

class AreaSettings;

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

private:
    std::unique_ptr<navigation::RouteTable> routes_;
    std::unique_ptr<AreaSettings> settings_;
};

// The registry's route table, keeping the registry alive for as long as it is held.
std::shared_ptr<const navigation::RouteTable> routeTableOf(std::shared_ptr<const AreaRegistry> registry);

// The application's registry; one of the kernel's settings alone unless start-up, or a test,
// supplies its own.
extern const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider;

} // namespace ravelin
