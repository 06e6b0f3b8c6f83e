#pragma once

#include "models/accounting_config.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// The store's accounting settings: the document "accounting" of the shared "config"
// collection.
class FirestoreAccountingConfigRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("accounting");

    FirestoreAccountingConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The stored settings field by field; the defaults when the document does not
    // exist. A failed read of the document fails.
    QCoro::Task<AccountingConfig::Reading> read() const;
    // Replaces the whole document with the settings.
    QCoro::Task<> save(AccountingConfig config) const;
};

} // namespace ravelin
