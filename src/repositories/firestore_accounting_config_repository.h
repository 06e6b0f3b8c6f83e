#pragma once

#include "models/accounting_config.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// The store's accounting settings: the document "accounting" of the shared "config"
// collection, read by the till and the stock interface.
class FirestoreAccountingConfigRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("accounting");

    FirestoreAccountingConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The defaults when the document does not exist or holds no data.
    QCoro::Task<AccountingConfig> get() const;
};

} // namespace ravelin
