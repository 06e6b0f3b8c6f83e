#pragma once

#include "models/stock/inventory_valuation.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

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

    // Every valuation, oldest day first, again after every change; a document that
    // cannot be read makes that delivery an error and ends the listener.
    platform::ListenerRegistration watch(
        std::function<void(QList<InventoryValuation>)> onList, platform::DocumentStore::ErrorCallback onError) const;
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
