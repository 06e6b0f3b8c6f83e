#pragma once

#include "models/accounting/hmrc_config.h"
#include "repositories/firestore_repository.h"

#include <optional>

namespace ravelin {

// The store's tax-authority settings: the document "hmrc" of the shared "config"
// collection.
class FirestoreHmrcConfigRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("hmrc");

    FirestoreHmrcConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // None when the document does not exist or holds no data.
    QCoro::Task<std::optional<HmrcConfig>> get() const;
    // Writes the whole document. Refused without a store id.
    QCoro::Task<> save(HmrcConfig config) const;
};

} // namespace ravelin
