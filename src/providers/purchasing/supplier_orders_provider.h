#pragma once

#include "models/purchasing/supplier_order.h"
#include "providers/store_loaded_notifier.h"

#include <QHash>
#include <QList>

#include <memory>

namespace ravelin {

class FirestoreSupplierOrderRepository;

// The purchase orders. Loaded once per build while the store id is set.
class SupplierOrdersNotifier : public StoreLoadedNotifier<QList<SupplierOrder>, FirestoreSupplierOrderRepository> {
    Q_OBJECT
public:
    SupplierOrdersNotifier();

    // Puts the order in the list at once, in place of the one with its id or at the end,
    // and writes it; completes once the store has it. A failed write puts the list back
    // as it was and reaches the caller.
    QCoro::Task<> save(SupplierOrder order);

protected:
    // The stored orders, with those this device wrote while they were being read.
    QCoro::Task<QList<SupplierOrder>> load(const FirestoreSupplierOrderRepository& repository) const override;

private:
    // The orders written since the last load began.
    std::shared_ptr<QHash<QString, SupplierOrder>> written_ = std::make_shared<QHash<QString, SupplierOrder>>();
};

extern const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider;

} // namespace ravelin
