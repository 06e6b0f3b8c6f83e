#pragma once

#include "models/payables/invoice.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// Supplier invoices and expense receipts, id = the invoice's id, each with its payments in
// the sub-collection "payments"; listed newest invoice date first.
class FirestoreInvoiceRepository : public CollectionRepository<Invoice> {
public:
    static inline const QString kCollection = QStringLiteral("invoices");
    static inline const QString kPayments = QStringLiteral("payments");

    FirestoreInvoiceRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("invoices, newest first"), Invoice::kInvoiceDate,
                platform::Query::Direction::Descending})
    {
    }

    // Whether the store holds an invoice of the supplier with exactly that number.
    QCoro::Task<bool> holdsNumber(QString supplierId, QString invoiceNumber) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query numberQuery(const QString& supplierId, const QString& invoiceNumber) const;
};

} // namespace ravelin
