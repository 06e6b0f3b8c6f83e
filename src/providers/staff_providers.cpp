/*
 * Mirrors the staff users and roles of the current store into notifiers and derives from them what
 * the selected user may do. Saves and removals go to the repositories and leave the local state
 * alone; the lists change when a listener reports. A generation number, raised by each build, lets
 * callbacks from an earlier build be recognised and dropped. Roles take an extra step: default
 * roles are ensured before their listener is attached.
 */
#include "providers/staff_providers.h"

#include "models/app_permission.h"
#include "platform/auth/pin_hash.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "providers/repository_providers.h"
#include "repositories/firestore_app_role_repository.h"
#include "repositories/firestore_app_user_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<AppUsersNotifier> appUsersProvider(QStringLiteral("appUsersProvider"));
const state::NotifierProvider<AppRolesNotifier> appRolesProvider(QStringLiteral("appRolesProvider"));
const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider(QStringLiteral("currentAppUserProvider"));

state::AsyncValue<QList<AppUser>> AppUsersNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    const int generation = ++generation_;
    // Watching the id rebuilds the list when the store changes. Without a store the result is an
    // empty list, not a loading state that would never end.
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return state::AsyncValue<QList<AppUser>>::data({});
    const auto repository = ref.watch(appUserRepositoryProvider);
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchAll(
        [self, generation](QList<AppUser> users) {
            // A late report from the previous store's listener carries an older generation and
            // must not overwrite the new list.
            if (self && self->generation_ == generation)
                self->setState(state::AsyncValue<QList<AppUser>>::data(std::move(users)));
        },
        [](const QString& message) {
            // The error is only noted, so the last list received stays in place.
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE app_users stream error: ") + message);
        }));
    // The callback owns a share of the registration, which keeps it available until the listener
    // is removed.
    ref.onDispose([registration] { registration->remove(); });
    return state::AsyncValue<QList<AppUser>>::loading();
}

QCoro::Task<> AppUsersNotifier::save(AppUser user)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    co_await repository->save(std::move(user));
}

QCoro::Task<> AppUsersNotifier::remove(QString id)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    co_await repository->remove(std::move(id));
}

QCoro::Task<> AppUsersNotifier::upgradePinHash(QString userId, QString pin)
{
    const auto repository = container_->read(appUserRepositoryProvider);
    // The hash is finished before the write starts, so the repository receives the hash and not
    // the PIN.
    const QString hash = co_await platform::PinHash::makeInBackground(std::move(pin));
    co_await repository->updatePinHash(std::move(userId), hash);
}

state::AsyncValue<QList<AppRole>> AppRolesNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Raised even when there is no store, so an attach still waiting from the previous build
    // stops.
    ++generation_;
    attaching_ = false;
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return state::AsyncValue<QList<AppRole>>::data({});
    ref.watch(appRoleRepositoryProvider);
    // The registration starts empty and is given to the dispose callback at once; attach later
    // fills the same object, so disposal reaches the listener.
    auto registration = std::make_shared<platform::ListenerRegistration>();
    registration_ = registration;
    ref.onDispose([registration] { registration->remove(); });
    attaching_ = true;
    return state::AsyncValue<QList<AppRole>>::loading();
}

namespace {
const QString kAttachRolesSource = QStringLiteral("app-roles-attach");
} // namespace

void AppRolesNotifier::didBuild(state::Ref&)
{
    // The flag is set only when a store id is present, so without one no default roles are created
    // and no listener starts.
    if (attaching_)
        platform::startDetached(attach(QPointer(this), generation_), kAttachRolesSource);
}

QCoro::Task<> AppRolesNotifier::attach(QPointer<AppRolesNotifier> self, int generation)
{
    const auto repository = self->container_->read(appRoleRepositoryProvider);
    // Both are held locally before the wait: the notifier may be gone afterwards, and a rebuild
    // puts another object in registration_.
    const auto registration = self->registration_;
    try {
        co_await repository->ensureDefaultRoles();
    } catch (const std::exception& e) {
        platform::CrashLog::record(errorMessage(e), QString(), kAttachRolesSource);
        // The failure is logged in any case, but shown only if this build is still the current
        // one.
        if (self && self->generation_ == generation)
            self->setState(state::AsyncValue<QList<AppRole>>::error(errorMessage(e)));
        co_return;
    }
    // A rebuild during the wait has already removed this registration, so a listener attached now
    // would have nothing left to remove it.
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

// With no user selected, all permission keys apply. With a user, the matching role decides; while
// roles are loading or failed, or when the role is missing or has no permissions set, only the
// dashboard remains.
const state::Provider<QSet<QString>> currentPermissionsProvider(
    QStringLiteral("currentPermissionsProvider"), [](state::Ref& ref) {
        const QSet<QString> dashboardOnly{AppPermission::kDashboard};
        const auto user = ref.watch(currentAppUserProvider);
        if (!user) {
            const QStringList& all = AppPermission::allKeys();
            return QSet<QString>(all.begin(), all.end());
        }
        const auto roles = ref.watch(appRolesProvider);
        if (!roles.isData())
            return dashboardOnly;
        for (const AppRole& role : *roles.valueOrNull()) {
            // A role with hasPermissions true and an empty list gives an empty set, without even
            // the dashboard.
            if (role.id == user->roleId)
                return role.hasPermissions ? QSet<QString>(role.permissions.begin(), role.permissions.end())
                                           : dashboardOnly;
        }
        return dashboardOnly;
    });

} // namespace ravelin
