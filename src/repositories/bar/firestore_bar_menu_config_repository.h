#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The printed bar menu definitions, one document.
class FirestoreBarMenuConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("bar_menu_config");
    static inline const QString kDocument = QStringLiteral("config");

    FirestoreBarMenuConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
