#include "providers/suppliers/suppliers_provider.h"

#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/ids.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SuppliersNotifier> suppliersProvider(QStringLiteral("suppliersProvider"));
const state::NotifierProvider<ReorderThresholdsNotifier> reorderThresholdsProvider(
    QStringLiteral("reorderThresholdsProvider"));

SuppliersNotifier::SuppliersNotifier() : StoreLiveListNotifier(supplierRepositoryProvider) {}

platform::ListenerRegistration SuppliersNotifier::watch(const FirestoreSupplierRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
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

namespace {

// The supplier names the products carry, each once (compared without case, in the
// spelling and order of its first appearance).
QStringList supplierNamesOf(const Catalogue& products)
{
    QSet<QString> seen;
    QStringList names;
    for (const ProductRecord& product : products) {
        if (!product->suppliers)
            continue;
        for (const QString& part : product->suppliers->split(u',')) {
            const QString name = part.trimmed();
            if (!name.isEmpty() && !seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                names.append(name);
            }
        }
    }
    return names;
}

} // namespace

QCoro::Task<> syncSuppliersFromProducts(state::ProviderContainer& container, Catalogue products)
{
    // A whole catalogue is walked on a worker; the UI thread compares only the names.
    auto gather = [products] { return supplierNamesOf(products); };
    const QStringList carried = co_await platform::runInBackground(std::move(gather));
    QList<Supplier> known = container.read(suppliersProvider);
    const auto repository = container.read(supplierRepositoryProvider);
    if (known.isEmpty()) {
        try {
            known = co_await repository->getAll();
        } catch (...) {
            qDebug().noquote() << QStringLiteral("syncFromProducts: supplier read failed, skipping sync (would "
                                                 "otherwise duplicate every supplier): ")
                    + errorMessage(std::current_exception());
            co_return;
        }
    }
    QSet<QString> names;
    for (const Supplier& s : known)
        names.insert(s.name.toLower());
    QList<Supplier> added;
    for (const QString& name : carried) {
        if (names.contains(name.toLower()))
            continue;
        Supplier supplier;
        supplier.id = platform::uuidV4();
        supplier.name = name;
        added.append(supplier);
    }
    if (added.isEmpty())
        co_return;
    container.notifier(suppliersProvider).addLocally(added);
    co_await repository->batchUpsert(added);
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
