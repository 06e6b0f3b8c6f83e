#pragma once

#include "models/pricing/price_change_audit.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The audit of price and cost changes: "price_audit", one record per document under
// its id, written only.
class FirestorePriceAuditRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("price_audit");

    FirestorePriceAuditRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Writes each record whole at its id, in chunks of 500 committed one after another;
    // nothing for an empty list. A failed chunk ends the call, earlier ones stay.
    QCoro::Task<> recordChanges(QList<PriceChangeAudit> records) const;
};

} // namespace ravelin
