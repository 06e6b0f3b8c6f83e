#pragma once

#include "models/suppliers/reorder_threshold.h"
#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier.h"
#include "providers/store_live_list_notifier.h"
#include "providers/store_loaded_notifier.h"

namespace ravelin {

class FirestoreReorderThresholdRepository;
class FirestoreSupplierRepository;

// Every supplier of the store, kept live while signed in and sorted by name (code unit
// order: capitals first).
class SuppliersNotifier : public StoreLiveListNotifier<Supplier, FirestoreSupplierRepository> {
    Q_OBJECT
public:
    SuppliersNotifier();

    // Adds suppliers to the shared list before the store echoes them.
    void addLocally(const Items& added) { setState(arrange(state() + added)); }

protected:
    platform::ListenerRegistration watch(const FirestoreSupplierRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    Items arrange(Items items) const override;
    void reportError(const QString& message) const override;
};

// The per-variant reorder rules, read once per build while signed in.
class ReorderThresholdsNotifier
    : public StoreLoadedNotifier<QList<ReorderThreshold>, FirestoreReorderThresholdRepository> {
    Q_OBJECT
public:
    ReorderThresholdsNotifier();

protected:
    QCoro::Task<QList<ReorderThreshold>> load(const FirestoreReorderThresholdRepository& repository) const override;
};

extern const state::NotifierProvider<SuppliersNotifier> suppliersProvider;

// Every supplier name that the catalogue's products carry (their `suppliers` text,
// names separated by ",") and the store does not know yet, compared without case,
// becomes a new supplier, added to the shared list and written to the store. When the
// shared list is still empty the suppliers are read from the store first; if that
// read fails nothing is written, since every supplier would otherwise be duplicated.
QCoro::Task<> syncSuppliersFromProducts(state::ProviderContainer& container, Catalogue products);
extern const state::NotifierProvider<ReorderThresholdsNotifier> reorderThresholdsProvider;

} // namespace ravelin
