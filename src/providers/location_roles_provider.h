#pragma once

#include "models/location_role_config.h"
#include "state/provider_container.h"

namespace ravelin {

// The device's location roles, kept as JSON text in the preference
// "location_roles_json" (members in order) and shared through the store configuration.
class LocationRolesNotifier : public state::Notifier<LocationRoleConfig> {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("location_roles_json");

    LocationRoleConfig build(state::Ref& ref) override;

    void setRole(const QString& locationId, std::optional<LocationRole> role);
    void setDefault(LocationRole role, const QString& locationId);

private:
    void apply(LocationRoleConfig next);

    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<LocationRolesNotifier> locationRolesProvider;

} // namespace ravelin
