#pragma once

#include "models/accounts/app_role.h"
#include "models/accounts/app_user.h"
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
// signed in. Signed out, or signed in without a store set up, the list is empty;
// while the sign-in state or the connection settings load, and then until the first
// snapshot, it is loading; when the settings cannot be read or the live list ends
// with an error, it is in error (keeping the users it had). A staff user whose
// document cannot be read is left out of the list and written to the crash log.
class AppUsersNotifier : public state::Notifier<state::AsyncValue<QList<AppUser>>> {
    Q_OBJECT
public:
    state::AsyncValue<QList<AppUser>> build(state::Ref& ref) override;

    // Whole-record writes of the current store; the list changes with the next
    // snapshot. Failures reach the caller. A change that would leave the store without
    // an active Admin user, judged on the users and roles as stored when it is written
    // (so also against another device's change at the same moment), fails with
    // LastAdminError and writes nothing.
    QCoro::Task<> save(AppUser user);
    QCoro::Task<> remove(QString id);
    // Replaces an old unsalted PIN digest by the salted form of the same PIN.
    QCoro::Task<> upgradePinHash(QString userId, QString pin);

private:
    // The roles as stored now, those that can be read.
    QCoro::Task<QList<AppRole>> storedRoles() const;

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

// How many staff documents of the current store cannot be read and are left out of
// appUsersProvider: such a store still has staff users. Set with each list.
class UnreadableStaffNotifier : public state::Notifier<int> {
    Q_OBJECT
public:
    int build(state::Ref& ref) override;

private:
    friend class AppUsersNotifier;
    void set(int count) { setState(count); }
};

extern const state::NotifierProvider<AppUsersNotifier> appUsersProvider;
extern const state::NotifierProvider<UnreadableStaffNotifier> unreadableStaffProvider;
extern const state::NotifierProvider<AppRolesNotifier> appRolesProvider;

// The staff user selected on this device, or none: a copy taken at selection.
class CurrentAppUserNotifier : public state::Notifier<std::optional<AppUser>> {
    Q_OBJECT
public:
    std::optional<AppUser> build(state::Ref& ref) override;
    // Selects the user (or nobody), without the override's grant.
    void select(std::optional<AppUser> user) { selectByOverride(std::move(user), false); }
    // The administrator override's selection: with grantsAdmin, the session holds the
    // Admin permissions while the store has no Admin staff user (see
    // adminOverrideActiveProvider). The grant is set before the user, so the session
    // never shows the user's own permissions on the way.
    void selectByOverride(std::optional<AppUser> user, bool grantsAdmin);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider;

// Whether the last selection was the administrator override's on a store without an
// Admin staff user. Every selection sets it, so a PIN entry or "Switch user" ends it.
class AdminOverrideGrantNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }

private:
    friend class CurrentAppUserNotifier;
    void set(bool granted) { setState(granted); }
};

extern const state::NotifierProvider<AdminOverrideGrantNotifier> adminOverrideGrantProvider;

// Whether the selected user holds the Admin permissions by the override's grant now:
// granted, and the loaded lists show no user of the role named "Admin". Creating an
// Admin user ends it; the session then has its user's own role.
extern const state::Provider<bool> adminOverrideActiveProvider;

// The permission keys that apply on this device now:
// - no staff user selected: every key when the staff list has loaded and the store
//   has no staff document at all (a store without staff users never selects one),
//   unless the signed-in account's membership could not be read; otherwise, while
//   the list loads, after it failed, or while staff users wait to be selected, only
//   "dashboard";
// - a user selected: the keys of the first role whose id is the user's role id;
//   only "dashboard" when that role has no permission list, when no such role is
//   found, and while the roles have not loaded or failed to load; while the
//   override's grant holds (adminOverrideActiveProvider), the Admin role's keys, or
//   every key when that role has no permission list.
extern const state::Provider<QSet<QString>> currentPermissionsProvider;

} // namespace ravelin
