#pragma once

#include "models/stock/inventory_valuation.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <QList>

#include <functional>

namespace ravelin {

// Stock valuations at cost, daily and manual, one document per valuation under its id.
class FirestoreInventoryValuationRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("inventory_valuations");

    FirestoreInventoryValuationRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every valuation that can be read, oldest day first, again after every change, with
    // the documents that cannot be read left out beside it: one bad document never
    // hides the others.
    platform::ListenerRegistration watch(std::function<void(repository::ReadableList<InventoryValuation>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // Writes the valuation whole at its id, replacing any document there.
    QCoro::Task<> upsert(InventoryValuation valuation) const;
    // Writes the valuation only when no document has its id; false, writing nothing,
    // when one has.
    QCoro::Task<bool> createIfAbsent(InventoryValuation valuation) const;
    QCoro::Task<> remove(QString id) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query listQuery() const;
};

} // namespace ravelin
