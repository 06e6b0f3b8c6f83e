/*
 * Defines the area's two repository providers through the shared repositoryProvider helper and
 * passes both to the areas' collection.
 */
#include "providers/accounts/accounts_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider =
    repositoryProvider<FirestoreAppUserRepository>("appUserRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider =
    repositoryProvider<FirestoreAppRoleRepository>("appRoleRepositoryProvider");

// A further repository of this area needs a line here as well as a definition above to join that
// collection.
void addAccountsRepositories(AreaRepositories& repositories)
{
    repositories.add(appUserRepositoryProvider);
    repositories.add(appRoleRepositoryProvider);
}

} // namespace ravelin
