#include "providers/staff_providers.h"

#include "models/app_permission.h"
#include "repositories/firestore_app_role_repository.h"
#include "repositories/firestore_app_user_repository.h"
#include "providers/repository_providers.h"

namespace ravelin {

namespace {
template <typename T, typename Repository>
state::StreamProvider<QList<T>> liveList(const char* name, const state::Provider<std::shared_ptr<Repository>>& repository)
{
    return state::StreamProvider<QList<T>>(
        QString::fromLatin1(name), [&repository](state::Ref& ref, state::Emitter<QList<T>> sink) {
            const QString storeId = ref.watch(listenerStoreIdProvider);
            if (storeId.isEmpty()) {
                sink.data({});
                return;
            }
            auto registration = std::make_shared<platform::ListenerRegistration>(ref.watch(repository)->watchAll(
                [sink](QList<T> items) { sink.data(std::move(items)); },
                [sink](const QString& message) { sink.error(message); }));
            ref.onDispose([registration] { registration->remove(); });
        });
}
} // namespace

const state::StreamProvider<QList<AppUser>> appUsersProvider =
    liveList<AppUser>("appUsersProvider", appUserRepositoryProvider);
const state::StreamProvider<QList<AppRole>> appRolesProvider =
    liveList<AppRole>("appRolesProvider", appRoleRepositoryProvider);

const state::NotifierProvider<CurrentAppUserNotifier> currentAppUserProvider(QStringLiteral("currentAppUserProvider"));

const state::Provider<QSet<QString>> currentPermissionsProvider(
    QStringLiteral("currentPermissionsProvider"), [](state::Ref& ref) {
        const auto user = ref.watch(currentAppUserProvider);
        const auto roles = ref.watch(appRolesProvider).valueOr({});
        const QStringList& all = AppPermission::allKeys();
        if (!user || roles.isEmpty())
            return QSet<QString>(all.begin(), all.end());
        for (const AppRole& role : roles) {
            if (role.id == user->roleId) {
                if (!role.hasPermissions)
                    break;
                return QSet<QString>(role.permissions.begin(), role.permissions.end());
            }
        }
        return QSet<QString>{AppPermission::kDashboard};
    });

} // namespace ravelin
