#pragma once

#include "state/provider.h"

#include <memory>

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

    // Every setting with its holder; the kernel's own are there from the start.
    AreaSettings& settings() { return *settings_; }
    const AreaSettings& settings() const { return *settings_; }

private:
    std::unique_ptr<AreaSettings> settings_;
};

// The application's registry; one of the kernel's settings alone unless start-up, or a test,
// supplies its own.
extern const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider;

} // namespace ravelin
