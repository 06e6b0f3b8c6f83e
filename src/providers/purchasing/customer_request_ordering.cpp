#include "providers/purchasing/customer_request_ordering.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/work_claims.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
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

namespace {

// The stored order the request was put on by an ordering that stopped before the
// request was moved to it, if any.
QCoro::Task<std::optional<SupplierOrder>> orderHolding(state::ProviderContainer& container, QString requestId)
{
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository = container.read(supplierOrderRepositoryProvider);
    const QList<SupplierOrder> orders = co_await repository->getAll();
    for (const SupplierOrder& order : orders) {
        if (order.requestIds.contains(requestId))
            co_return order;
    }
    co_return std::nullopt;
}

// Puts the request on the order once the stored request shows it is not on one;
// `written` is set once a write may have reached the store. `readFirst`: the claim was
// taken over from an ordering that may have written its order, found again rather than
// written twice.
QCoro::Task<SupplierOrder> orderRequest(state::ProviderContainer& container, CustomerRequest request,
    std::optional<SupplierOrder> draft, bool readFirst, bool& written)
{
    const std::shared_ptr<FirestoreCustomerRequestRepository> repository = container.read(customerRequestRepositoryProvider);
    const std::optional<CustomerRequest> stored = co_await repository->getStored(request.id);
    if (!stored)
        throw Error(kRequestGone);
    if (stored->status == RequestStatus::ordered || stored->supplierOrderId)
        throw Error(kRequestOrderedAlready);
    const QDateTime now = container.read(clockProvider)();
    const SupplierOrderLine line = orderLineForRequest(request);
    const QList<CustomerRequest> waiting{request};
    std::optional<SupplierOrder> done;
    if (readFirst)
        done = co_await orderHolding(container, request.id);
    SupplierOrder order;
    SupplierOrdersNotifier& orders = container.notifier(supplierOrdersProvider);
    try {
        if (done) {
            // Already in the store: the next press must read it too.
            written = true;
            order = *done;
        } else if (draft) {
            order = *draft;
            order.lines.append(line);
            order.notes = notesWithRequests(draft->notes, waiting);
            order.requestIds.append(request.id);
            const SupplierOrder shown = *draft;
            written = true;
            co_await orders.saveLinesAndNotes(shown, order);
        } else {
            const std::optional<QString> notes = purchaseOrderNoteForRequests(waiting);
            order = SupplierOrder::create({line}, *request.supplierId, now, notes);
            order.requestIds = {request.id};
            written = true;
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

WorkIdentity requestOrderingWork(const QString& requestId)
{
    return {QStringLiteral("customerRequestOrder"), {requestId}, QStringLiteral("Putting this request on an order")};
}

} // namespace

QCoro::Task<SupplierOrder> putRequestOnOrder(
    state::ProviderContainer& container, CustomerRequest request, std::optional<SupplierOrder> draft)
{
    if (!request.supplierId)
        throw Error(QStringLiteral("Choose a supplier for this request first"));
    // The request is claimed before it is read: of two devices pressing at once one puts
    // it on an order and the other is refused and told who does. Under the claim the
    // request as stored, not as the screen showed it, says whether it is on an order
    // already, on this device or another.
    WorkClaims claims(container);
    const QString operationId = platform::uuidV4();
    ClaimTaken taken;
    try {
        taken = co_await claims.take(requestOrderingWork(request.id), operationId);
    } catch (const WorkClaimRefused& e) {
        if (e.reason() == WorkClaimRefused::Reason::completed)
            throw Error(kRequestOrderedAlready);
        throw;
    }
    bool written = false;
    std::exception_ptr failure;
    SupplierOrder order;
    try {
        order = co_await orderRequest(
            container, request, std::move(draft), taken.how == ClaimTaken::How::takenOver, written);
        co_await claims.complete(taken.key, operationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What went wrong is told, whether or not the claim could be let go: one left
        // held goes stale and is taken over.
        try {
            co_await claims.release(taken.key, operationId, written);
        } catch (const std::exception& e) {
            platform::CrashLog::record(QStringLiteral("The claim of a customer request could not be let go: ")
                    + QString::fromUtf8(e.what()),
                QString(), QStringLiteral("work claims"));
        }
        std::rethrow_exception(failure);
    }
    co_return order;
}

} // namespace ravelin

