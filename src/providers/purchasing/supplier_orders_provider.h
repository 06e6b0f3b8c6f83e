#pragma once

#include "models/purchasing/supplier_order.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestoreSupplierOrderRepository;

// The purchase orders, kept live from the store while signed in, so an order made on
// one device shows on the others.
class SupplierOrdersNotifier : public StoreLiveListNotifier<SupplierOrder, FirestoreSupplierOrderRepository> {
    Q_OBJECT
public:
    SupplierOrdersNotifier();

    // Puts the order in the list at once, in place of the one with its id or at the end,
    // and writes it; completes once the store has it. A failed write puts the list back
    // as it was and reaches the caller.
    QCoro::Task<> save(SupplierOrder order);

protected:
    platform::ListenerRegistration watch(const FirestoreSupplierOrderRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider;

} // namespace ravelin
