/*
 * Names the collection and document segments used for stock counting and passes the store and its
 * id on to the base repository.
 */
#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Counting sessions with their items, and the daily spot-check settings.
class FirestoreStockTakeRepository : public FirestoreRepository {
public:
    // These strings become segments of stored paths, so changing one leaves documents already
    // written under the old name.
    static inline const QString kSessions = QStringLiteral("stock_takes");
    static inline const QString kItems = QStringLiteral("items");
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kSpotCheck = QStringLiteral("spotCheck");

    FirestoreStockTakeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
