#include "providers/purchasing/supplier_orders_provider.h"

#include "platform/error.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider(QStringLiteral("supplierOrdersProvider"));

SupplierOrdersNotifier::SupplierOrdersNotifier() : StoreLiveListNotifier(supplierOrderRepositoryProvider) {}

platform::ListenerRegistration SupplierOrdersNotifier::watch(const FirestoreSupplierOrderRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
}

void SupplierOrdersNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("supplier-orders-stream"));
}

namespace {

// The order in place of the one with its id, or at the end.
void put(QList<SupplierOrder>& orders, const SupplierOrder& order)
{
    const auto held = std::find_if(
        orders.begin(), orders.end(), [&](const SupplierOrder& each) { return each.id == order.id; });
    if (held != orders.end())
        *held = order;
    else
        orders.append(order);
}

} // namespace

QCoro::Task<> SupplierOrdersNotifier::save(SupplierOrder order)
{
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository = this->repository();
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the order in."));
    const QList<SupplierOrder> before = state();
    QList<SupplierOrder> orders = before;
    put(orders, order);
    setState(std::move(orders));
    const QPointer<SupplierOrdersNotifier> self(this);
    try {
        co_await repository->save(order);
    } catch (...) {
        if (self) {
            QList<SupplierOrder> restored = self->state();
            const auto was = std::find_if(before.cbegin(), before.cend(),
                [&](const SupplierOrder& each) { return each.id == order.id; });
            if (was != before.cend())
                put(restored, *was);
            else
                restored.removeIf([&](const SupplierOrder& each) { return each.id == order.id; });
            self->setState(std::move(restored));
        }
        throw;
    }
}

} // namespace ravelin
