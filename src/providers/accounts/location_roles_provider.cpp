/*
 * Holds the location roles and writes changes through to the preference and the shared
 * configuration. Changes, migration included, go through apply(), which sets the state, then
 * saves, then shares. build() keeps the container because those later steps read other providers
 * through it.
 */
#include "providers/accounts/location_roles_provider.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/preferences.h"
#include "providers/config_push_hook.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/platform_providers.h"

namespace ravelin {

const state::NotifierProvider<LocationRolesNotifier> locationRolesProvider(QStringLiteral("locationRolesProvider"));

LocationRoleConfig LocationRolesNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    const auto stored = ref.read(preferencesProvider)->getString(kPreferenceKey);
    return stored ? LocationRoleConfig::fromJson(stored->toUtf8()) : LocationRoleConfig{};
}

void LocationRolesNotifier::setRole(const QString& locationId, std::optional<LocationRole> role)
{
    apply(state().withRole(locationId, role));
}

void LocationRolesNotifier::setDefault(LocationRole role, const QString& locationId)
{
    apply(state().withDefault(role, locationId));
}

void LocationRolesNotifier::migrateIfNeeded()
{
    const LocationRoleConfig& current = ensureLoaded();
    if (current.migratedFromLegacy || !current.roles.isEmpty())
        return;
    const auto shop = container_->notifier(shopLocationIdProvider).ensureLoaded();
    const auto bar = container_->notifier(barLocationIdProvider).ensureLoaded();
    LocationRoleConfig next = current;
    if (shop && !shop->isEmpty())
        next = next.withRole(*shop, LocationRole::shop).withDefault(LocationRole::shop, *shop);
    // With shop and bar both "7", only the shop role is given, so the location is not turned into
    // the bar.
    if (bar && !bar->isEmpty() && bar != shop)
        next = next.withRole(*bar, LocationRole::bar).withDefault(LocationRole::bar, *bar);
    // Makes later calls return at the first check, even once all roles have been removed again.
    next.migratedFromLegacy = true;
    apply(next);
}

void LocationRolesNotifier::apply(LocationRoleConfig next)
{
    setState(next);
    try {
        container_->read(preferencesProvider)->setString(kPreferenceKey, QString::fromUtf8(next.toJson()));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("location-roles"));
        // Roles that could not be saved here are not shared either, though the state keeps them
        // for this run.
        return;
    }
    container_->read(configPushHookProvider)->pushLocationRoles(next.toMap());
}

} // namespace ravelin
