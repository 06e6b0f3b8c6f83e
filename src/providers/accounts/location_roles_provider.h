#pragma once

#include "models/accounts/location_role_config.h"
#include "providers/mirrored_keys.h"
#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The device's location roles, kept as JSON text in the preference
// "location_roles_json" (members in order) and shared through the store configuration.
// The preference is read synchronously when the holder is built, so it counts as
// loaded from then on.
class LocationRolesNotifier : public state::Notifier<LocationRoleConfig> {
    Q_OBJECT
public:
    static inline const QString& kPreferenceKey = mirrored_keys::kLocationRoles;

    LocationRoleConfig build(state::Ref& ref) override;

    // The configuration, loaded from the preference when the holder was built.
    const LocationRoleConfig& ensureLoaded() const { return state(); }

    // Each stores at once, then writes the preference and shares the configuration
    // (not waited for); a failed write is recorded in the crash log.
    void setRole(const QString& locationId, std::optional<LocationRole> role);
    void setDefault(LocationRole role, const QString& locationId);

    // Once per device: when the configuration is not yet marked migrated and holds no
    // roles, the older shop and bar location settings become the shop and bar
    // locations and their defaults (the bar only when it differs from the shop), and
    // the configuration is marked migrated even when neither setting held an id.
    void migrateIfNeeded();

private:
    void apply(LocationRoleConfig next);

    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<LocationRolesNotifier> locationRolesProvider;

} // namespace ravelin
