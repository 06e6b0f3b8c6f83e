#pragma once

#include "models/accounting/vat_return.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// Stored VAT returns, id = the return's id, listed latest period first.
class FirestoreVatReturnsRepository : public CollectionRepository<VatReturn> {
public:
    static inline const QString kCollection = QStringLiteral("vat_returns");

    FirestoreVatReturnsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("VAT returns, latest period first"), VatReturn::kPeriodStart,
                platform::Query::Direction::Descending})
    {
    }
};

} // namespace ravelin
