/*
 * Defines the provider of the e-mail outbox repository and adds it to the areas' repositories. A
 * further repository of this area needs both its definition and its own add call here.
 */
#include "providers/documents/documents_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/documents/firestore_email_outbox_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreEmailOutboxRepository>> emailOutboxRepositoryProvider =
    repositoryProvider<FirestoreEmailOutboxRepository>("emailOutboxRepositoryProvider");

void addDocumentsRepositories(AreaRepositories& repositories)
{
    repositories.add(emailOutboxRepositoryProvider);
}

} // namespace ravelin
