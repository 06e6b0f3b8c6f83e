#include "repositories/payables/firestore_invoice_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

platform::ListenerRegistration FirestoreInvoiceRepository::watchAll(
    std::function<void(QList<Invoice>)> onInvoices, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<Invoice>(store(), newestFirstQuery(), std::move(onInvoices), std::move(onError));
}

platform::Query FirestoreInvoiceRepository::newestFirstQuery() const
{
    return platform::Query(collection(kCollection))
        .orderBy(QStringLiteral("invoiceDate"), platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestoreInvoiceRepository::queries() const
{
    return {
        {QStringLiteral("invoices, newest first"), newestFirstQuery()},
    };
}

} // namespace ravelin
