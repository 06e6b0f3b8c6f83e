/*
 * Creates the registry's sections, enters the kernel's own settings, and hands out single sections
 * as pointers that keep the whole registry alive.
 */
#include "providers/area_registry.h"

#include "navigation/route_table.h"
#include "providers/area_repositories.h"
#include "providers/area_services.h"
#include "providers/area_settings.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/full_sync_lists.h"
#include "providers/kernel_settings.h"
#include "providers/open_work_kinds.h"
#include "repositories/record_references.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {
// The kernel's rows with their holders, in the order of the store configuration.
void addKernelSettings(AreaSettings& settings)
{
    using namespace kernel_settings;
    settings.add<configProvider>(kStoreUrl);
    settings.add<configProvider>(kAccessToken);
    settings.add<configProvider>(kAnthropicKey);
    // Without a holder, there is nothing to reload once a new value has been applied.
    settings.addUnheld(kOAuthClientId);
    settings.addUnheld(kOAuthClientSecret);
    settings.add<brandingProvider>(kShopName);
    settings.add<brandingProvider>(kPrimaryColor);
    settings.add<brandingProvider>(kSecondaryColor);
    settings.add<vatNumberProvider>(kVatNumber);
    settings.add<businessAddressProvider>(kBusinessAddress);
    settings.add<workClaimStaleMinutesProvider>(kWorkClaimStaleMinutes);
}
} // namespace

AreaRegistry::AreaRegistry()
    : routes_(std::make_unique<navigation::RouteTable>())
    , settings_(std::make_unique<AreaSettings>())
    , repositories_(std::make_unique<AreaRepositories>())
    , fullSync_(std::make_unique<FullSyncLists>())
    , references_(std::make_unique<RecordReferences>())
    , services_(std::make_unique<AreaServices>())
    , openWork_(std::make_unique<OpenWorkKinds>())
{
    // Done in the constructor, before an area can reach the table, so the kernel's rows come first
    // and an area that adds one of these keys again runs into the duplicate check.
    addKernelSettings(*settings_);
}
// Defined here because the header only forward-declares the sections, and unique_ptr needs the
// complete types to destroy them.
AreaRegistry::~AreaRegistry() = default;

std::shared_ptr<const navigation::RouteTable> routeTableOf(std::shared_ptr<const AreaRegistry> registry)
{
    // Taken before the move below, which leaves registry empty.
    const navigation::RouteTable* routes = &registry->routes();
    // The aliasing constructor: the result points at the table but shares ownership of the
    // registry, so the table cannot outlive its owner.
    return {std::move(registry), routes};
}

const state::Provider<std::shared_ptr<const AreaRegistry>> areaRegistryProvider(
    QStringLiteral("areaRegistryProvider"), [](state::Ref&) { return std::make_shared<const AreaRegistry>(); });

const state::Provider<std::shared_ptr<const AreaSettings>> settingsTableProvider(
    QStringLiteral("settingsTableProvider"), [](state::Ref& ref) {
        const std::shared_ptr<const AreaRegistry> registry = ref.watch(areaRegistryProvider);
        // Aliased in the same way as in routeTableOf.
        return std::shared_ptr<const AreaSettings>(registry, &registry->settings());
    });

} // namespace ravelin
