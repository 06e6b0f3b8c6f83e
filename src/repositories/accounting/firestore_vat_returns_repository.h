#pragma once

#include "models/accounting/vat_return.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// Stored VAT returns, id = the return's id.
class FirestoreVatReturnsRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("vat_returns");

    FirestoreVatReturnsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every return, latest period first.
    QCoro::Task<QList<VatReturn>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
