#pragma once

#include "models/purchasing/supplier_order.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreSupplierOrderRepository;

// The purchase orders. Loaded once per build while the store id is set.
class SupplierOrdersNotifier : public StoreLoadedNotifier<QList<SupplierOrder>, FirestoreSupplierOrderRepository> {
    Q_OBJECT
public:
    SupplierOrdersNotifier();

protected:
    QCoro::Task<QList<SupplierOrder>> load(const FirestoreSupplierOrderRepository& repository) const override;
};

extern const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider;

} // namespace ravelin
