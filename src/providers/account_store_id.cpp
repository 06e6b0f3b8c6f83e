/*
 * Finds the store id that belongs to the signed-in account. accountStoreId goes from the current
 * user to the membership stored under that user's uid, and lets a failed read through.
 * resolveAuthoritativeStoreId wraps it, turning a failure, a missing id or an empty one into the
 * device's id.
 */
#include "providers/account_store_id.h"

#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/membership_repository_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "state/provider_container.h"

namespace ravelin {

QCoro::Task<std::optional<QString>> accountStoreId(state::ProviderContainer& container)
{
    const auto user = container.read(authServiceProvider)->currentUser();
    if (!user)
        co_return std::nullopt;
    const auto memberships = container.read(membershipRepositoryProvider);
    const std::optional<StoreMembership> membership = co_await memberships->membership(user->uid);
    // The membership's store id is itself optional, so a membership without one gives none too.
    co_return membership ? membership->storeId : std::nullopt;
}

QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container)
{
    // Read before the wait, so the fallback is the device's id as it stood when the call began.
    const QString local = container.read(storeIdProvider);
    try {
        const std::optional<QString> linked = co_await accountStoreId(container);
        if (linked && !linked->isEmpty())
            co_return *linked;
    } catch (...) {
        // No connection or no permission: the device's own store id serves.
        platform::CrashLog::breadcrumb(QStringLiteral("The account's store id could not be read, the device's serves: ")
            + errorMessage(std::current_exception()));
    }
    co_return local;
}

} // namespace ravelin
