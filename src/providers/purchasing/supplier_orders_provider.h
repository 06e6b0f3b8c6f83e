#pragma once

#include "models/purchasing/supplier_order.h"
#include "providers/store_live_list_notifier.h"

#include <functional>

namespace ravelin {

class FirestoreSupplierOrderRepository;

// The purchase orders, kept live from the store while signed in, so an order made on
// one device shows on the others. An order that cannot be read is left out of the list
// and named in the crash log.
//
// Every change shows in the list at once and completes once the store has it; a failed
// write puts the list back as the store holds the order (read again after a write whose
// answer may have been lost), else as it was, and reaches the caller. A change to an order that
// is already stored applies only to the order as this device shows it: when another
// device changed or deleted it meanwhile, the change is refused with a message and the
// list shows the store's order afresh.
class SupplierOrdersNotifier : public StoreLiveListNotifier<SupplierOrder, FirestoreSupplierOrderRepository> {
    Q_OBJECT
public:
    static inline const QString kChangedElsewhere =
        QStringLiteral("This order was changed on another device: it is shown as it is now. Make the change again if it is still needed.");
    static inline const QString kDeletedElsewhere = QStringLiteral("This order was deleted on another device.");
    static inline const QString kNoLongerDraft = QStringLiteral("This order is no longer a draft: it was not changed.");

    SupplierOrdersNotifier();

    // Writes the whole order, in place of the one with its id or at the end: for a new
    // order.
    QCoro::Task<> save(SupplierOrder order);
    // A draft's lines, as shown in `shown`: only the lines are written.
    QCoro::Task<> saveLines(SupplierOrder shown, QList<SupplierOrderLine> lines);
    // A draft's lines and notes, as in `after`, on the order as shown in `shown`.
    QCoro::Task<> saveLinesAndNotes(SupplierOrder shown, SupplierOrder after);
    // The order's status with its sent and received times, written alone while the
    // stored order's status is one of `from`.
    QCoro::Task<> saveStatus(SupplierOrder changed, QList<SupplierOrderStatus> from);
    // Deletes the order while the stored one is still a draft.
    QCoro::Task<> deleteDraft(QString orderId);

protected:
    platform::ListenerRegistration watch(const FirestoreSupplierOrderRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;

private:
    using OrderWrite = std::function<QCoro::Task<>(const FirestoreSupplierOrderRepository&, QString updateTime)>;
    // Shows `after` (none: gone) at once, then reads the stored order, lets `check`
    // refuse it (by throwing) and writes through `write` under the version read. The
    // arguments are the caller's, alive until it resumes.
    QCoro::Task<> changeAsRead(const QString& orderId, const std::optional<SupplierOrder>& after,
        const std::function<void(const SupplierOrder& stored)>& check, const OrderWrite& write);
    void show(const QString& orderId, const std::optional<SupplierOrder>& order);
    static std::function<void(const SupplierOrder&)> draftAsShown(const SupplierOrder& shown);
};

extern const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider;

} // namespace ravelin
