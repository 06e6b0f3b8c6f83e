#pragma once

#include "models/stock/restock_item.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/stock/supplier_restock_suggestions.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreRestockListRepository;

// The supplier restock list of the store, kept live while signed in and always in the
// list's order (sortedRestockList). Every change is applied to the list at once and
// then written; the live list then brings what the store holds, other devices' changes
// included. The operations that match against the list wait for its first delivery,
// so that a list not read yet is not taken for an empty one. A variant whose line has
// a supplier chosen by hand is refreshed on that line by adding and generating, rather
// than added again at the cheapest supplier.
class RestockListNotifier : public state::Notifier<QList<RestockItem>> {
    Q_OBJECT
public:
    static constexpr int kDeliveryWaitMs = 30000;

    QList<RestockItem> build(state::Ref& ref) override;

    // Adds the variant for its cheapest supplier, or refreshes its line; waits for the
    // write and gives the line written. None, with the reason in the debug log, when the
    // variant is not in the cached catalogue or the write failed.
    QCoro::Task<std::optional<RestockItem>> addFromVariant(QString variantId, RestockReason reason,
        RestockSource source, std::optional<qint64> soldQty = std::nullopt);
    // Removes every line of the variant; a failure goes to the debug log.
    void removeVariant(const QString& variantId);
    // Removes one line; a failure goes to the debug log.
    void remove(const QString& id);
    // Removes the lines; a failure reaches the caller.
    QCoro::Task<> removeAll(QStringList ids);
    // Sets a line's quantity (below 1 removes it), marked as set by hand unless it is
    // the suggestion; a failure reaches the caller.
    QCoro::Task<> setQty(QString id, qint64 qty);
    // Moves a line to another supplier, priced from that supplier's offer; onto a line
    // the variant already has there it takes the larger quantity. A failure reaches the
    // caller.
    QCoro::Task<> changeSupplier(QString id, QString supplierId);
    // Turns the suggestions into lines and merges them into the list on the thread pool,
    // writes what changed and gives the lines no longer suggested (left on the list). A
    // failure reaches the caller.
    QCoro::Task<QList<RestockItem>> mergeGenerated(QList<RestockSuggestion> suggestions);

    // Completes once the list has come from the store; fails when it cannot be read,
    // without a store, or when it does not come within kDeliveryWaitMs.
    QCoro::Task<> delivered();

signals:
    void deliveryChanged();
    // A supplier change's write has ended.
    void moveSettled();

private:
    struct Context;
    Context context() const;
    // Brings the list up to date with what it watches; whether it has come from the store.
    bool current();
    void apply(const RestockItem& line);
    void dropLines(const QStringList& ids);
    const RestockItem* find(const QString& id) const;
    QCoro::Task<> deleteLogged(QStringList ids, QString failure);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<FirestoreRestockListRepository> repository_;
    QString storeId_;
    bool delivered_ = false;
    QString listError_;
    // A supplier change's write is running: the next waits for it, so that it moves the
    // line as the last change stored it.
    bool moving_ = false;
};

extern const state::NotifierProvider<RestockListNotifier> restockListProvider;
// Whether the cached catalogue holds the variant.
extern const state::Family<state::Provider<bool>, QString> isRestockableVariantProvider;
// Whether a line of the restock list is for the variant.
extern const state::Family<state::Provider<bool>, QString> isOnRestockListProvider;

} // namespace ravelin
