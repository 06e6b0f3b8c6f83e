#include "providers/purchasing/customer_request_ordering.h"

#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "utils/purchasing/customer_request_po.h"

namespace ravelin {

std::optional<SupplierOrder> requestDraftCandidate(const QList<SupplierOrder>& orders, const QString& supplierId)
{
    std::optional<SupplierOrder> newest;
    for (const SupplierOrder& order : orders) {
        if (order.supplierId != supplierId || order.status != SupplierOrderStatus::draft)
            continue;
        if (!newest || order.createdAt > newest->createdAt)
            newest = order;
    }
    return newest;
}

QCoro::Task<SupplierOrder> putRequestOnOrder(
    state::ProviderContainer& container, CustomerRequest request, std::optional<SupplierOrder> draft)
{
    if (!request.supplierId)
        throw Error(QStringLiteral("Choose a supplier for this request first"));
    // The request as stored, not as the screen showed it: one put on an order since, on
    // this device or another, is not ordered again.
    const std::shared_ptr<FirestoreCustomerRequestRepository> repository = container.read(customerRequestRepositoryProvider);
    const std::optional<CustomerRequest> stored = co_await repository->getStored(request.id);
    if (!stored)
        throw Error(kRequestGone);
    if (stored->status == RequestStatus::ordered || stored->supplierOrderId)
        throw Error(kRequestOrderedAlready);
    const QDateTime now = container.read(clockProvider)();
    const SupplierOrderLine line = orderLineForRequest(request);
    const QList<CustomerRequest> waiting{request};
    SupplierOrder order;
    SupplierOrdersNotifier& orders = container.notifier(supplierOrdersProvider);
    try {
        if (draft) {
            order = *draft;
            order.lines.append(line);
            order.notes = notesWithRequests(draft->notes, waiting);
            const SupplierOrder shown = *draft;
            co_await orders.saveLinesAndNotes(shown, order);
        } else {
            const std::optional<QString> notes = purchaseOrderNoteForRequests(waiting);
            order = SupplierOrder::create({line}, *request.supplierId, now, notes);
            co_await orders.save(order);
        }
    } catch (const std::exception& e) {
        throw Error(kAddToOrderFailed + QString::fromUtf8(e.what()));
    }
    const QString supplierName = request.supplierName.value_or(*request.supplierId);
    CustomerRequest::Changes changes;
    changes.status = RequestStatus::ordered;
    changes.supplierOrderId = order.id;
    changes.orderedAt = now;
    QList<RequestAction> actions = request.actions;
    actions.append(RequestAction{now, std::nullopt, QStringLiteral("Added to draft order for ") + supplierName,
        RequestActionKind::ordered});
    changes.actions = std::move(actions);
    const CustomerRequest ordered = request.copyWith(changes, now);
    co_await container.notifier(customerRequestsProvider).update(ordered);
    co_return order;
}

} // namespace ravelin
