#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// One till settlement per calendar day, id "yyyy-MM-dd".
class FirestorePosSettlementRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("posSettlements");

    FirestorePosSettlementRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
