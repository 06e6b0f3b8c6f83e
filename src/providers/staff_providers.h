#pragma once

#include "models/app_role.h"
#include "models/app_user.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>
#include <QSet>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::platform {
class ListenerRegistration;
}

namespace ravelin {

// The store's staff users, active and inactive, ordered by name and kept live while
// signed in. Signed out the list is empty at once; signed in it loads until the first
// snapshot. A failing snapshot is written to the crash log and the list stays as it
// was.
class AppUsersNotifier : public state::Notifier<state::AsyncValue<QList<AppUser>>> {
    Q_OBJECT
public:
    state::AsyncValue<QList<AppUser>> build(state::Ref& ref) override;

    // Whole-record writes of the current store; the list changes with the next
    // snapshot. Failures reach the caller.
    QCoro::Task<> save(AppUser user);
    QCoro::Task<> remove(QString id);
    // Replaces an old unsalted PIN digest by the salted form of the same PIN.
    QCoro::Task<> upgradePinHash(QString userId, QString pin);

private:
    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
};

// The store's roles, ordered by name, kept live while signed in. Each build for a
// store first seeds or upgrades the system roles and only then attaches the live
// list; a failure of that step is written to the crash log and leaves the list in
// error, without data.
class AppRolesNotifier : public state::Notifier<state::AsyncValue<QList<AppRole>>> {
    Q_OBJECT
public:
    state::AsyncValue<QList<AppRole>> build(state::Ref& ref) override;

    QCoro::Task<> save(AppRole role);
    QCoro::Task<> remove(QString id);

protected:
    void didBuild(state::Ref& ref) override;

private:
    static QCoro::Task<> attach(QPointer<AppRolesNotifier> self, int generation);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<platform::ListenerRegistration> registration_;
    bool attaching_ = false;
    int generation_ = 0;
};

extern const state::NotifierProvider<AppUsersNotifier> appUsersProvider;
extern const state::NotifierProvider<AppRolesNotifier> appRolesProvider;

// The staff user selected on this device, or none: a copy taken at selection.
class CurrentAppUserNotifier : public state::Notifier<std::optional<AppUser>> {
    Q_OBJECT
public:
    std::optional<AppUser> build(state::Ref&) override { return std::nullopt; }
    void select(std::optional<AppUser> user) { setState(std::move(user)); }
};

extern const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider;

// The permission keys that apply on this device now:
// - no staff user selected: every key (a store without staff users never selects one);
// - a user selected: the keys of the first role whose id is the user's role id;
//   only "dashboard" when that role has no permission list, when no such role is
//   found, and while the roles have not loaded or failed to load.
extern const state::Provider<QSet<QString>> currentPermissionsProvider;

} // namespace ravelin
