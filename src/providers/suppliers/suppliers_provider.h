#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "providers/store_loaded_notifier.h"
#include "state/provider_container.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace ravelin {

class FirestoreReorderThresholdRepository;

// What merging same-named suppliers did: the duplicates deleted, and those kept
// because a catalogue row, restock line, order, invoice or other record still names
// them (deleting one would hide that record).
struct SupplierDedupe {
    int deleted = 0;
    int keptInUse = 0;

    bool operator==(const SupplierDedupe&) const = default;
};

// A change to one supplier: the state the caller started from, and the one it made.
struct SupplierEdit {
    Supplier before;
    Supplier after;
};

// Every supplier of the store, kept live while signed in and sorted by name (code unit
// order: capitals first), and the one place suppliers are changed. Each change is in
// the list at once; its write is returned for the caller to await or start detached.
// A stored supplier that cannot be read is left out of the list and named in the
// crash log, so that it hides none of the others.
class SuppliersNotifier : public state::Notifier<QList<Supplier>> {
    Q_OBJECT
public:
    using Items = QList<Supplier>;

    Items build(state::Ref& ref) override;

    // The suppliers in the list's order: by name in code-unit order, ties as given.
    static Items sorted(Items items);

    // Replaces any supplier of the same id, at the end of the list; writes it whole.
    QCoro::Task<> add(Supplier supplier);
    // Replaces the supplier of after's id in its place (the list is unchanged when it
    // has none) and writes only the fields that differ from before, the state the
    // caller started from: another device's change of any other field survives.
    QCoro::Task<> update(Supplier before, Supplier after);
    // Takes the supplier off the list and its reorder rules off theirs at once, and
    // starts one commit deleting them all from the store. Nothing to wait for: a
    // failure is logged and shown as "Delete failed: " + the error, and puts the
    // supplier and its rules back, as the store still holds them.
    void remove(QString id);
    // Appends the created suppliers, then puts each edit's result in place of the
    // supplier of its id (as update); one batched write, the created whole and the
    // edited as the fields that differ from where each edit started.
    QCoro::Task<> importAll(QList<Supplier> created, QList<SupplierEdit> changed);

    // Every supplier name the products carry (their `suppliers` text, names separated
    // by ",") that no supplier has yet, compared trimmed and without case, becomes a
    // new supplier. Waits for the list's first delivery, so an unloaded list does not
    // duplicate every supplier; calls run one at a time, each after the write of the
    // one before, so that two calls never make the same supplier.
    QCoro::Task<> syncFromProducts(Catalogue products);

    // Among the stored suppliers that share a name (trimmed, without case), the one
    // most filled in survives (the first met on a tie); each other one is deleted
    // unless a record still names it. Failures reach the caller; after a failed
    // delete the list is unchanged.
    QCoro::Task<SupplierDedupe> deduplicateByName();

    // Completes once the list holds the store's first delivery since the store was
    // set. Throws ravelin::Error when no store is connected or the store does not
    // answer in time. Writers that match against the list wait for it.
    QCoro::Task<> listed();

signals:
    void delivered();
    void syncEnded();

private:
    struct Listing {
        bool listening = false;
        bool delivered = false;
        // Why the live query ended, when it did.
        QString error;
        // The names of stored suppliers left out because they cannot be read, so that
        // the sync does not make them again.
        QStringList unreadableNames;
    };

    // The supplier back on the list when a delete failed, unless the list holds it again.
    void restore(const std::shared_ptr<Listing>& listing, const Supplier& supplier);
    QCoro::Task<> syncOnce(Catalogue products);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<Listing> listing_ = std::make_shared<Listing>();
    bool syncing_ = false;
};

// The per-variant reorder rules, read once per build while signed in.
class ReorderThresholdsNotifier
    : public StoreLoadedNotifier<QList<ReorderThreshold>, FirestoreReorderThresholdRepository> {
    Q_OBJECT
public:
    ReorderThresholdsNotifier();

    // The supplier reorder screen's unfinished quantities by line key, one draft per
    // supplier: saving replaces it, loading gives an empty map without one. Failures
    // reach the caller.
    QCoro::Task<> saveDraft(QString supplierId, QHash<QString, qint64> quantities);
    QCoro::Task<QHash<QString, qint64>> loadDraft(QString supplierId);
    QCoro::Task<> deleteDraft(QString supplierId);

    // The store id the list was read under.
    const QString& storeIdInUse() const { return storeId(); }
    // Takes the rules naming the supplier off the list; gives them back.
    QList<ReorderThreshold> dropSupplier(const QString& supplierId);
    // Puts rules back whose variants have none on the list, when the store id they
    // were taken under is still the current one.
    void restore(const QString& storeId, const QList<ReorderThreshold>& rules);

protected:
    QCoro::Task<QList<ReorderThreshold>> load(const FirestoreReorderThresholdRepository& repository) const override;
};

// True while the supplier detail screen holds edits not yet saved.
class SupplierDetailDirtyNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool dirty) { setState(dirty); }
};

extern const state::NotifierProvider<SuppliersNotifier> suppliersProvider;
extern const state::NotifierProvider<ReorderThresholdsNotifier> reorderThresholdsProvider;
extern const state::NotifierProvider<SupplierDetailDirtyNotifier> supplierDetailDirtyProvider;

} // namespace ravelin
