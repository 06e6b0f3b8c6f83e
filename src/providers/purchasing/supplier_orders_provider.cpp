#include "providers/purchasing/supplier_orders_provider.h"

#include "providers/purchasing/purchasing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"

namespace ravelin {

const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider(QStringLiteral("supplierOrdersProvider"));

SupplierOrdersNotifier::SupplierOrdersNotifier()
    : StoreLoadedNotifier(storeIdProvider, supplierOrderRepositoryProvider, QStringLiteral("supplier-orders-load"))
{
}

QCoro::Task<QList<SupplierOrder>> SupplierOrdersNotifier::load(const FirestoreSupplierOrderRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
