/*
 * Makes the membership repository over the document store; because the store is watched, a
 * replaced store brings a new repository.
 */
#include "providers/membership_repository_provider.h"

#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreMembershipRepository>> membershipRepositoryProvider(
    QStringLiteral("membershipRepositoryProvider"), [](state::Ref& ref) {
        return std::make_shared<FirestoreMembershipRepository>(ref.watch(documentStoreProvider));
    });

} // namespace ravelin
