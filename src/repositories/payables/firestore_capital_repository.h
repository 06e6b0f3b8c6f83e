#pragma once

#include "models/payables/capital_loan.h"
#include "models/payables/capital_transaction.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <optional>

namespace ravelin {

// The capital advance, one document of the shared "config" collection, with its
// transactions in the sub-collection "transactions" of that document.
class FirestoreCapitalRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kCapital = QStringLiteral("capital");
    static inline const QString kTransactions = QStringLiteral("transactions");

    FirestoreCapitalRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // None when the document does not exist or holds no data.
    QCoro::Task<std::optional<CapitalLoan>> getCapital() const;
    // Newest date first.
    QCoro::Task<QList<CapitalTransaction>> getTransactions() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query transactionsQuery() const;
    QString capitalDocument() const { return document(kConfig, kCapital); }
};

} // namespace ravelin
