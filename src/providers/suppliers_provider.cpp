#include "providers/suppliers_provider.h"

#include "repositories/firestore_reorder_threshold_repository.h"
#include "repositories/firestore_supplier_repository.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SuppliersNotifier> suppliersProvider(QStringLiteral("suppliersProvider"));
const state::NotifierProvider<ReorderThresholdsNotifier> reorderThresholdsProvider(
    QStringLiteral("reorderThresholdsProvider"));

SuppliersNotifier::SuppliersNotifier() : StoreLiveListNotifier(supplierRepositoryProvider) {}

platform::ListenerRegistration SuppliersNotifier::watch(const FirestoreSupplierRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.stream(std::move(onItems), std::move(onError));
}

SuppliersNotifier::Items SuppliersNotifier::arrange(Items items) const
{
    std::stable_sort(items.begin(), items.end(), [](const Supplier& a, const Supplier& b) { return a.name < b.name; });
    return items;
}

void SuppliersNotifier::reportError(const QString& message) const
{
    platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE suppliers stream error: ") + message);
}

ReorderThresholdsNotifier::ReorderThresholdsNotifier()
    : StoreLoadedNotifier(
          listenerStoreIdProvider, reorderThresholdRepositoryProvider, QStringLiteral("reorder-thresholds-load"))
{
}

QCoro::Task<QList<ReorderThreshold>> ReorderThresholdsNotifier::load(
    const FirestoreReorderThresholdRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
