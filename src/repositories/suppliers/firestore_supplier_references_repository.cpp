#include "repositories/suppliers/firestore_supplier_references_repository.h"

#include "models/payables/invoice.h"
#include "models/payables/planned_payment.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/reorder_threshold.h"
#include "platform/document_store/document_store.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"

namespace ravelin {

namespace {
// Catalogue rows and restock list lines keep the supplier under this key too.
const QString kSupplierIdKey = QStringLiteral("supplierId");
} // namespace

QList<RepositoryQuery> FirestoreSupplierReferencesRepository::namingQueries(const QString& supplierId) const
{
    const std::pair<const QString*, const QString*> named[] = {
        {&FirestoreSupplierCatalogueRepository::kCollection, &kSupplierIdKey},
        {&FirestoreRestockListRepository::kCollection, &kSupplierIdKey},
        {&FirestoreSupplierOrderRepository::kCollection, &SupplierOrder::kSupplierId},
        {&FirestoreInvoiceRepository::kCollection, &Invoice::kSupplierId},
        {&FirestoreReorderThresholdRepository::kThresholds, &ReorderThreshold::kSupplierId},
        {&FirestorePlannedPaymentRepository::kCollection, &PlannedPayment::kSupplierId},
    };
    QList<RepositoryQuery> queries;
    for (const auto& [collectionName, field] : named) {
        platform::Query query(collection(*collectionName));
        query.where(*field, platform::Query::Op::Equal, supplierId).limit(1);
        queries.append({*collectionName + QStringLiteral(" naming a supplier"), std::move(query)});
    }
    return queries;
}

QCoro::Task<bool> FirestoreSupplierReferencesRepository::isNamed(QString supplierId) const
{
    const auto documents = storeHandle();
    const QList<RepositoryQuery> queries = namingQueries(supplierId);
    for (const RepositoryQuery& named : queries) {
        const platform::QuerySnapshot found = co_await documents->get(named.query);
        if (!found.documents.isEmpty())
            co_return true;
    }
    co_return false;
}

QList<RepositoryQuery> FirestoreSupplierReferencesRepository::queries() const
{
    return namingQueries(QStringLiteral("u1"));
}

} // namespace ravelin
