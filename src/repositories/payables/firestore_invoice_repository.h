#pragma once

#include "models/payables/invoice.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

namespace ravelin {

// Supplier invoices and expense receipts, id = the invoice's id, each with its
// payments in the sub-collection "payments".
class FirestoreInvoiceRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("invoices");
    static inline const QString kPayments = QStringLiteral("payments");

    FirestoreInvoiceRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every invoice, newest invoice date first, again after every change.
    platform::ListenerRegistration watchAll(
        std::function<void(QList<Invoice>)> onInvoices, platform::DocumentStore::ErrorCallback onError) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query newestFirstQuery() const;
};

} // namespace ravelin
