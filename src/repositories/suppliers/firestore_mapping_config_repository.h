#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The matching vocabulary, one document.
class FirestoreMappingConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("mapping_config");
    static inline const QString kDocument = QStringLiteral("config");

    FirestoreMappingConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
