/*
 * Watches the invoices, latest invoice date first; repository::listenAll turns the documents into
 * records and takes both callbacks, so this method only supplies the query.
 */
#include "repositories/firestore_invoice_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

platform::ListenerRegistration FirestoreInvoiceRepository::watchAll(
    std::function<void(QList<Invoice>)> onInvoices, platform::DocumentStore::ErrorCallback onError) const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("invoiceDate"), platform::Query::Direction::Descending);
    return repository::listenAll<Invoice>(store(), std::move(query), std::move(onInvoices), std::move(onError));
}

} // namespace ravelin
