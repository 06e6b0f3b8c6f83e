/*
 * Builds a fresh repository from each entry for the given store, in the order of the entries, and
 * passes ownership to the caller; without entries the result is empty.
 */
#include "providers/area_repositories.h"

#include "repositories/firestore_repository.h"

namespace ravelin {

std::vector<std::unique_ptr<FirestoreRepository>> AreaRepositories::buildEach(
    const std::shared_ptr<platform::DocumentStore>& store, const QString& storeId) const
{
    std::vector<std::unique_ptr<FirestoreRepository>> repositories;
    repositories.reserve(entries_.size());
    for (const Entry& entry : entries_)
        repositories.push_back(entry.build(store, storeId));
    return repositories;
}

} // namespace ravelin
