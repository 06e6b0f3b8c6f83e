#pragma once

#include "models/app_role.h"
#include "models/app_user.h"
#include "state/provider_container.h"

#include <QList>
#include <QSet>

#include <optional>

namespace ravelin {

// The store's staff users and roles, kept live while signed in (empty otherwise).
extern const state::StreamProvider<QList<AppUser>> appUsersProvider;
extern const state::StreamProvider<QList<AppRole>> appRolesProvider;

// The staff user selected on this device, or none.
class CurrentAppUserNotifier : public state::Notifier<std::optional<AppUser>> {
    Q_OBJECT
public:
    std::optional<AppUser> build(state::Ref&) override { return std::nullopt; }
    void select(std::optional<AppUser> user) { setState(std::move(user)); }
};

extern const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider;

// The permission keys of the selected staff user: every key while none is selected
// or there are no roles; the role's keys otherwise; "dashboard" alone for a user whose
// role is missing or has no permission list.
extern const state::Provider<QSet<QString>> currentPermissionsProvider;

} // namespace ravelin
