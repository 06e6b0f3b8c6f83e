/*
 * Keeps the store's staff users and roles live and derives from them the permission keys that
 * apply on this device. Firestore listeners push snapshots into the two list notifiers;
 * currentPermissionsProvider combines those lists with the selected user and the override's grant.
 * Both list notifiers raise a generation counter on each build, and their callbacks compare it
 * before setting state, so a listener left from an earlier build cannot overwrite the present
 * list. Saves and removals go to the repositories and do not touch the list state themselves.
 */
#include "providers/accounts/staff_providers.h"

#include "models/accounts/app_permission.h"
#include "models/auth_status.h"
#include "platform/auth/pin_hash.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "providers/accounts/accounts_repositories.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "services/accounts/user_management_rules.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<AppUsersNotifier> appUsersProvider(QStringLiteral("appUsersProvider"));
const state::NotifierProvider<AppRolesNotifier> appRolesProvider(QStringLiteral("appRolesProvider"));
const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider(QStringLiteral("currentAppUserProvider"));
const state::NotifierProvider<AdminOverrideGrantNotifier> adminOverrideGrantProvider(
    QStringLiteral("adminOverrideGrantProvider"));

std::optional<AppUser> CurrentAppUserNotifier::build(state::Ref& ref)
{
    // Kept because selectByOverride runs after the build and needs the container to reach the
    // grant's notifier.
    container_ = &ref.container();
    return std::nullopt;
}

void CurrentAppUserNotifier::selectByOverride(std::optional<AppUser> user, bool grantsAdmin)
{
    // A grant needs a user: clearing the selection with grantsAdmin true still stores false.
    container_->notifier(adminOverrideGrantProvider).set(grantsAdmin && user.has_value());
    setState(std::move(user));
}

namespace {

using Users = state::AsyncValue<QList<AppUser>>;

// The store whose staff users apply: loading until the sign-in state and then the
// connection settings are known, an error when those settings cannot be read, and
// empty when signed out or when no store is set up. A reload of the settings that
// keeps the store changes nothing here.
const state::Provider<state::AsyncValue<QString>> staffStoreIdProvider(
    QStringLiteral("staffStoreIdProvider"), [](state::Ref& ref) {
        using StoreId = state::AsyncValue<QString>;
        const AuthStatus status = ref.watch(authNotifierProvider);
        if (status == AuthStatus::loading)
            return StoreId::loading();
        // Signed out gives an empty id as loaded data, which AppUsersNotifier turns into a loaded,
        // empty list.
        if (status != AuthStatus::loggedIn)
            return StoreId::data(QString());
        const auto config = ref.watch(configProvider);
        // The error is tested before the value, so a failed read counts as an error even if the
        // state still carries earlier settings.
        if (config.hasError())
            return StoreId::error(config.error());
        if (!config.hasValue())
            return StoreId::loading();
        return StoreId::data(ref.watch(listenerStoreIdProvider));
    });

} // namespace

const state::NotifierProvider<UnreadableStaffNotifier> unreadableStaffProvider(
    QStringLiteral("unreadableStaffProvider"));

int UnreadableStaffNotifier::build(state::Ref& ref)
{
    // The id itself is not used; watching it reruns this build when the store changes, so the
    // count of one store is not carried over to the next.
    ref.watch(staffStoreIdProvider);
    return 0;
}

Users AppUsersNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Each listener captures the number of its build. If build 1 is followed by build 2, a late
    // snapshot still carrying 1 no longer matches generation_ and is dropped.
    const int generation = ++generation_;
    const auto storeId = ref.watch(staffStoreIdProvider);
    if (storeId.hasError())
        return Users::error(QStringLiteral("The staff users cannot be listed: ") + storeId.error());
    if (!storeId.isData())
        return Users::loading();
    if (storeId.valueOrNull()->isEmpty())
        return Users::data({});
    const auto repository = ref.watch(appUserRepositoryProvider);
    // Becomes null when the notifier is destroyed, so the callbacks must test it before they read
    // generation_.
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchAll(
        [self, generation](QList<AppUser> users, int unreadable) {
            if (!self || self->generation_ != generation)
                return;
            // The count goes in before the list. With no readable and two unreadable documents,
            // the other order could show a loaded, empty list beside a count of 0, which
            // currentPermissionsProvider answers with every key.
            self->container_->notifier(unreadableStaffProvider).set(unreadable);
            self->setState(Users::data(std::move(users)));
        },
        [](const QString& id, const QString& message) {
            platform::CrashLog::breadcrumb(
                QStringLiteral("FIRESTORE app_users: the staff user %1 is left out: %2").arg(id, message));
        },
        [self, generation](const QString& message) {
            // Logged ahead of the generation test, so an error from an outdated listener still
            // leaves a trace.
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE app_users stream error: ") + message);
            if (self && self->generation_ == generation)
                self->setState(self->state().withError(message));
        }));
    // The closure shares ownership of the registration, which keeps it reachable after build
    // returns and ends the listener when this build is disposed.
    ref.onDispose([registration] { registration->remove(); });
    return Users::loading();
}

QCoro::Task<QList<AppRole>> AppUsersNotifier::storedRoles() const
{
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const auto repository = container_->read(appRoleRepositoryProvider);
    const repository::ReadableList<AppRole> roles = co_await repository->getReadable();
    co_return roles.records;
}

// Reads the roles first, then leaves it to saveChecked to run the check on the stored users. The
// check compares that list with the same list after the change: if the only active Admin is saved
// as inactive, it throws and the write is given up.
QCoro::Task<> AppUsersNotifier::save(AppUser user)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    const QList<AppRole> roles = co_await storedRoles();
    // The check holds its own copy of the user and is built before the record is moved into
    // saveChecked.
    const FirestoreAppUserRepository::StoredUsersCheck check = [roles, user](const QList<AppUser>& stored) {
        if (losesLastActiveAdmin(roles, stored, withUser(stored, user)))
            throw LastAdminError();
    };
    co_await repository->saveChecked(std::move(user), check);
}

QCoro::Task<> AppUsersNotifier::remove(QString id)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    const QList<AppRole> roles = co_await storedRoles();
    // Same check as in save, but against the stored list without this id.
    const FirestoreAppUserRepository::StoredUsersCheck check = [roles, id](const QList<AppUser>& stored) {
        if (losesLastActiveAdmin(roles, stored, withoutUser(stored, id)))
            throw LastAdminError();
    };
    co_await repository->removeChecked(std::move(id), check);
}

// Hands over only the new hash, not a whole AppUser, so the user's role and active state are not
// part of the write and no Admin check is made. The repository is read before the hashing
// suspends, so the write goes to the one that was current at the call.
QCoro::Task<> AppUsersNotifier::upgradePinHash(QString userId, QString pin)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    const QString hash = co_await platform::PinHash::makeInBackground(std::move(pin));
    co_await repository->updatePinHash(std::move(userId), hash);
}

state::AsyncValue<QList<AppRole>> AppRolesNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Raised before the early return as well, so an attach still running for the previous store
    // goes stale on sign-out too.
    ++generation_;
    attaching_ = false;
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return state::AsyncValue<QList<AppRole>>::data({});
    // Watched only to rebuild when the repository changes; attach reads it again for its own use.
    ref.watch(appRoleRepositoryProvider);
    // Still empty here: attach fills the same shared object later, and the dispose callback then
    // removes whatever it holds.
    auto registration = std::make_shared<platform::ListenerRegistration>();
    registration_ = registration;
    ref.onDispose([registration] { registration->remove(); });
    attaching_ = true;
    return state::AsyncValue<QList<AppRole>>::loading();
}

namespace {
const QString kAttachRolesSource = QStringLiteral("app-roles-attach");
} // namespace

// Seeding starts here and not in build, where the loading value that build returns could replace a
// state attach had already set.
void AppRolesNotifier::didBuild(state::Ref&)
{
    if (attaching_)
        platform::startDetached(attach(QPointer(this), generation_), kAttachRolesSource);
}

// Static and given a QPointer because the coroutine can outlive the notifier. Everything needed
// from self is taken before the first co_await; afterwards self is tested before each use.
QCoro::Task<> AppRolesNotifier::attach(QPointer<AppRolesNotifier> self, int generation)
{
    const auto repository = self->container_->read(appRoleRepositoryProvider);
    const auto registration = self->registration_;
    try {
        co_await repository->ensureDefaultRoles();
    } catch (const std::exception& e) {
        platform::CrashLog::record(errorMessage(e), QString(), kAttachRolesSource);
        if (self && self->generation_ == generation)
            self->setState(state::AsyncValue<QList<AppRole>>::error(errorMessage(e)));
        co_return;
    }
    // If the list was rebuilt during seeding, the dispose callback of that build has already run,
    // so a listener attached now would not be removed by it.
    if (!self || self->generation_ != generation)
        co_return;
    *registration = repository->watchAll(
        [self, generation](QList<AppRole> roles) {
            if (self && self->generation_ == generation)
                self->setState(state::AsyncValue<QList<AppRole>>::data(std::move(roles)));
        },
        [](const QString& message) {
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE app_roles stream error: ") + message);
        });
}

QCoro::Task<> AppRolesNotifier::save(AppRole role)
{
    const auto repository = container_->read(appRoleRepositoryProvider);
    co_await repository->save(std::move(role));
}

QCoro::Task<> AppRolesNotifier::remove(QString id)
{
    const auto repository = container_->read(appRoleRepositoryProvider);
    co_await repository->remove(std::move(id));
}

const state::Provider<bool> adminOverrideActiveProvider(QStringLiteral("adminOverrideActiveProvider"), [](state::Ref& ref) {
    // Without a grant or a selected user, the lists are not watched at all.
    if (!ref.watch(adminOverrideGrantProvider) || !ref.watch(currentAppUserProvider))
        return false;
    const auto users = ref.watch(appUsersProvider);
    const auto roles = ref.watch(appRolesProvider);
    // Until both lists have loaded, the absence of an Admin user cannot be shown, so the override
    // does not count.
    if (!users.isData() || !roles.isData())
        return false;
    return !hasAdminUser(*roles.valueOrNull(), *users.valueOrNull());
});

const state::Provider<QSet<QString>> currentPermissionsProvider(
    QStringLiteral("currentPermissionsProvider"), [](state::Ref& ref) {
        const QSet<QString> dashboardOnly{AppPermission::kDashboard};
        const auto user = ref.watch(currentAppUserProvider);
        if (!user) {
            // Only a store known to have no staff users, for an account known to be
            // its member, is open to whoever sits at the till.
            const auto users = ref.watch(appUsersProvider);
            // An empty list is not enough: with one unreadable document the store does have staff,
            // and only the dashboard stays open.
            if (!users.isData() || !users.valueOrNull()->isEmpty() || ref.watch(unreadableStaffProvider) > 0)
                return dashboardOnly;
            if (ref.watch(membershipUnreadProvider))
                return dashboardOnly;
            const QStringList& all = AppPermission::allKeys();
            return QSet<QString>(all.begin(), all.end());
        }
        const auto roles = ref.watch(appRolesProvider);
        // Tested ahead of the override, because both branches below dereference the role list.
        if (!roles.isData())
            return dashboardOnly;
        if (ref.watch(adminOverrideActiveProvider)) {
            for (const AppRole& role : *roles.valueOrNull()) {
                if (role.name == AppRole::kAdminName && role.hasPermissions)
                    return QSet<QString>(role.permissions.begin(), role.permissions.end());
                // The first role with the Admin name decides. Without a permission list it ends
                // the search, and every key applies, as it does when no role has that name.
                if (role.name == AppRole::kAdminName)
                    break;
            }
            const QStringList& all = AppPermission::allKeys();
            return QSet<QString>(all.begin(), all.end());
        }
        for (const AppRole& role : *roles.valueOrNull()) {
            // A missing list and an empty one differ: a role with an empty list gives no keys at
            // all, not even the dashboard.
            if (role.id == user->roleId)
                return role.hasPermissions ? QSet<QString>(role.permissions.begin(), role.permissions.end())
                                           : dashboardOnly;
        }
        return dashboardOnly;
    });

} // namespace ravelin
