#pragma once

#include "repositories/firestore_repository.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

namespace ravelin {

// Copies records kept on this device before the store held them into the store's
// collections, without ever overwriting a record the store already has: a till that
// migrates late must not replace newer shared records with its stale ones.
class FirestoreLocalRecordsRepository : public FirestoreRepository {
public:
    FirestoreLocalRecordsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Creates each (document id, map) of the collection that the store does not hold
    // yet, in chunks of 500 committed one after another. Fails when a chunk fails
    // (also when another device created one of them meanwhile: the next run finds
    // it). Gives how many records were new.
    QCoro::Task<int> createMissing(QString collectionName, QList<QPair<QString, QVariantMap>> records) const;
};

} // namespace ravelin
