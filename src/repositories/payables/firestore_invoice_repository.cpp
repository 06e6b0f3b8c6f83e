#include "repositories/payables/firestore_invoice_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

platform::Query FirestoreInvoiceRepository::numberQuery(const QString& supplierId, const QString& invoiceNumber) const
{
    return platform::Query(collection(kCollection))
        .where(Invoice::kSupplierId, platform::Query::Op::Equal, supplierId)
        .where(Invoice::kInvoiceNumber, platform::Query::Op::Equal, invoiceNumber)
        .limit(1);
}

QCoro::Task<bool> FirestoreInvoiceRepository::holdsNumber(QString supplierId, QString invoiceNumber) const
{
    const QList<Invoice> found = co_await repository::readAll<Invoice>(storeHandle(), numberQuery(supplierId, invoiceNumber));
    co_return !found.isEmpty();
}

QList<RepositoryQuery> FirestoreInvoiceRepository::queries() const
{
    QList<RepositoryQuery> all = CollectionRepository::queries();
    all << RepositoryQuery{QStringLiteral("a supplier's invoice by number"), numberQuery(QStringLiteral("s1"), QStringLiteral("INV-1"))};
    return all;
}

} // namespace ravelin
