#include "providers/repository_providers.h"

#include "platform/auth/auth_service.h"
#include "platform/document_store/document_store.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_app_role_repository.h"
#include "repositories/firestore_app_user_repository.h"

namespace ravelin {

const state::Provider<QString> storeIdProvider(QStringLiteral("storeIdProvider"), [](state::Ref& ref) {
    const auto config = ref.watch(configProvider);
    const auto* credentials = config.valueOrNull();
    if (config.hasError() || !credentials || !credentials->has_value() || !(*credentials)->isConfigured())
        return QString();
    return FirestoreRepository::sanitiseStoreId((*credentials)->storeUrl);
});

const state::Provider<QString> listenerStoreIdProvider(QStringLiteral("listenerStoreIdProvider"), [](state::Ref& ref) {
    if (ref.watch(authNotifierProvider) != AuthStatus::loggedIn)
        return QString();
    return ref.watch(storeIdProvider);
});

QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container)
{
    const QString local = container.read(storeIdProvider);
    try {
        const auto auth = container.read(authServiceProvider);
        const auto user = auth->currentUser();
        if (!user)
            co_return local;
        const auto store = container.read(documentStoreProvider);
        const platform::DocumentSnapshot account = co_await store->get(QStringLiteral("users/") + user->uid);
        const QVariant storeId = account.data.value(QStringLiteral("storeId"));
        if (account.exists && storeId.metaType() == QMetaType::fromType<QString>() && !storeId.toString().isEmpty())
            co_return storeId.toString();
    } catch (...) {
        // No connection or no permission: the device's own store id serves.
    }
    co_return local;
}

namespace {
template <typename R>
state::Provider<std::shared_ptr<R>> repositoryProvider(const char* name)
{
    return state::Provider<std::shared_ptr<R>>(QString::fromLatin1(name), [](state::Ref& ref) {
        return std::make_shared<R>(ref.watch(documentStoreProvider), ref.watch(storeIdProvider));
    });
}
} // namespace

const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider =
    repositoryProvider<FirestoreAppUserRepository>("appUserRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider =
    repositoryProvider<FirestoreAppRoleRepository>("appRoleRepositoryProvider");

} // namespace ravelin
