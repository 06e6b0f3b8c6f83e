#pragma once

#include "models/pricing/advent_config.h"
#include "models/pricing/advent_set.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <functional>
#include <optional>

namespace ravelin {

// The shop's gift sets, "advent_sets" (one document per set under its id, written
// whole), and the shop-wide costing defaults, "config/advent".
class FirestoreAdventRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("advent_sets");

    // A set as read once, with the version of its document for a conditional write.
    struct StoredSet {
        std::optional<AdventSet> set; // none when the document does not exist
        // Empty when the document does not exist, or while this device still has a
        // write of it on its way.
        QString updateTime;
    };

    FirestoreAdventRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every set after every change, in no order. A document that cannot be read is
    // left out and named in the list, so one bad set does not hide the others.
    platform::ListenerRegistration watch(std::function<void(repository::ReadableList<AdventSet>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    QCoro::Task<> upsert(AdventSet set) const;
    QCoro::Task<> remove(QString setId) const;
    // Fails for a document it cannot read.
    QCoro::Task<StoredSet> getSet(QString setId) const;
    // Replaces the set while its document is still the version read
    // (platform::WritePreconditionError, Changed, when another write came first).
    QCoro::Task<> replaceIfUnchanged(AdventSet set, QString updateTime) const;

    // The defaults when the document does not exist.
    QCoro::Task<AdventConfig> getConfig() const;
    QCoro::Task<> saveConfig(AdventConfig config) const;

    QList<RepositoryQuery> queries() const override;
};

} // namespace ravelin
