#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// One live customer-display document per till, id = the till's device id.
class FirestorePosLiveRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("pos_live");

    FirestorePosLiveRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
