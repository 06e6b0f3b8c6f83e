#include "providers/purchasing/supplier_orders_provider.h"

#include "providers/purchasing/purchasing_repositories.h"
#include "providers/store_id_provider.h"
#include "platform/error.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SupplierOrdersNotifier> supplierOrdersProvider(QStringLiteral("supplierOrdersProvider"));

SupplierOrdersNotifier::SupplierOrdersNotifier()
    : StoreLoadedNotifier(storeIdProvider, supplierOrderRepositoryProvider, QStringLiteral("supplier-orders-load"))
{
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

QCoro::Task<QList<SupplierOrder>> SupplierOrdersNotifier::load(const FirestoreSupplierOrderRepository& repository) const
{
    const std::shared_ptr<QHash<QString, SupplierOrder>> written = written_;
    written->clear();
    QList<SupplierOrder> orders = co_await repository.getAll();
    // A read that began before a write of this device may not hold it.
    for (const SupplierOrder& order : std::as_const(*written))
        put(orders, order);
    co_return orders;
}

QCoro::Task<> SupplierOrdersNotifier::save(SupplierOrder order)
{
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository = this->repository();
    if (!repository || storeId().isEmpty())
        throw Error(QStringLiteral("No shop is set up to store the order in."));
    const QList<SupplierOrder> before = state();
    QList<SupplierOrder> orders = before;
    put(orders, order);
    setState(std::move(orders));
    const QPointer<SupplierOrdersNotifier> self(this);
    const std::shared_ptr<QHash<QString, SupplierOrder>> written = written_;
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
    written->insert(order.id, order);
    // A load that ended while the write was under way brought the list without it.
    if (self && !self->state().contains(order)) {
        QList<SupplierOrder> current = self->state();
        put(current, order);
        self->setState(std::move(current));
    }
}

} // namespace ravelin
