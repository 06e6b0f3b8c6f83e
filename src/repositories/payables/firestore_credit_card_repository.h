#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Credit cards, their statements with lines, and the card ledger.
class FirestoreCreditCardRepository : public FirestoreRepository {
public:
    static inline const QString kCards = QStringLiteral("cc_cards");
    static inline const QString kStatements = QStringLiteral("cc_statements");
    static inline const QString kTransactions = QStringLiteral("transactions");
    static inline const QString kLedger = QStringLiteral("cc_ledger");

    FirestoreCreditCardRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
