/*
 * Defines the bar area's repository providers, each made by the shared repositoryProvider template
 * from a repository type and a name, and lists them for the areas' collection. A further bar
 * repository needs both its definition and a line in addBarRepositories.
 */
#include "providers/bar/bar_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/bar/firestore_bar_menu_config_repository.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreBarTabSyncRepository>> barTabSyncRepositoryProvider =
    repositoryProvider<FirestoreBarTabSyncRepository>("barTabSyncRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreBarTabWriteOffRepository>> barTabWriteOffRepositoryProvider =
    repositoryProvider<FirestoreBarTabWriteOffRepository>("barTabWriteOffRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreBarMenuConfigRepository>> barMenuConfigRepositoryProvider =
    repositoryProvider<FirestoreBarMenuConfigRepository>("barMenuConfigRepositoryProvider");

// Passes on the providers, not repositories: no container is read here, so this needs no store id.
void addBarRepositories(AreaRepositories& repositories)
{
    repositories.add(barTabSyncRepositoryProvider);
    repositories.add(barTabWriteOffRepositoryProvider);
    repositories.add(barMenuConfigRepositoryProvider);
}

} // namespace ravelin
