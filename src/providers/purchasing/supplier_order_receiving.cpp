/*
 * Adds the goods of a sent purchase order to the online store's stock and then marks the order
 * received, as a journaled operation that can be taken up again. The first call freezes the stock
 * changes, the time and the reference in an entry; a call that finds it open works from it and
 * makes no new plan. The steps must keep their order: entry written, delivery claimed, stock
 * adjusted, status written, claims completed, entry finished. A failure before anything reached
 * outside drops the entry and frees the claim; a later one keeps the entry with its problem.
 */
#include "providers/purchasing/supplier_order_receiving.h"

#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/keyed_stock_adjustment.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "platform/document_store/write_batch.h"
#include "providers/work_claims.h"
#include "state/provider_container.h"
#include "utils/purchasing/order_receiving.h"

#include <QJsonArray>

namespace ravelin::order_receiving {

namespace {

using Outcome = OperationStep::Outcome;

const QString kStockStep = QStringLiteral("stock");
const QString kStatusStep = QStringLiteral("status");
const QString kReceivedReason = QStringLiteral("received");

// A retry works from what is stored here, so the keys must match those read in receiptDeltas,
// receivedOf, receive and writeReceivedStatus: a key renamed on one side would read back as an
// empty list, an empty text or an invalid time.
QJsonObject receiptInputs(const QString& reference, const QDateTime& receivedAt, const OrderReceiptPlan& plan)
{
    QJsonArray deltas;
    for (const StockDelta& delta : plan.deltas)
        deltas.append(QJsonObject{{"delta", delta.delta}, {"item", delta.inventoryItemId}, {"location", delta.locationId}});
    return {{"reference", reference}, {"receivedAt", receivedAt.toString(Qt::ISODateWithMs)}, {"deltas", deltas},
        {"notAdded", QJsonArray::fromStringList(plan.notAdded)}};
}

QList<StockDelta> receiptDeltas(const QJsonObject& inputs)
{
    QList<StockDelta> deltas;
    for (const QJsonValue& value : inputs.value(QLatin1String("deltas")).toArray()) {
        const QJsonObject delta = value.toObject();
        deltas.append({delta.value(QLatin1String("delta")).toInteger(), delta.value(QLatin1String("item")).toString(),
            delta.value(QLatin1String("location")).toString()});
    }
    return deltas;
}

// Counted from the frozen inputs, so a retry reports the same result as the first try: three
// deltas and one name in notAdded give productsUpdated 3 and that one name.
OrderReceived receivedOf(const OperationEntry& entry)
{
    QStringList notAdded;
    for (const QJsonValue& name : entry.inputs.value(QLatin1String("notAdded")).toArray())
        notAdded.append(name.toString());
    return {int(receiptDeltas(entry.inputs).size()), notAdded};
}

std::shared_ptr<FirestoreSupplierOrderRepository> receiptRepository(state::ProviderContainer& container)
{
    std::shared_ptr<FirestoreSupplierOrderRepository> repository = container.read(supplierOrderRepositoryProvider);
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the order in."));
    return repository;
}

// Why the order cannot be received now: gone, back to a draft or received already;
// empty while it is sent.
QString whyNotReceivable(const std::optional<SupplierOrder>& order)
{
    if (!order)
        return SupplierOrdersNotifier::kDeletedElsewhere;
    if (order->status == SupplierOrderStatus::sent)
        return {};
    // Whatever is neither sent nor draft counts as received, a partial receipt included;
    // writeReceivedStatus likewise treats partial as done.
    return order->status == SupplierOrderStatus::draft ? SupplierOrdersNotifier::kChangedElsewhere : kAlreadyReceived;
}

// The status step: received, unless the store already has it so; written alone, under
// the version read, so that nothing else another device changed is overwritten.
QCoro::Task<> writeReceivedStatus(std::shared_ptr<FirestoreSupplierOrderRepository> repository, OperationEntry entry)
{
    // At most two rounds: when the write of attempt 0 meets a changed order, the order is read
    // again and written under its new version; a second clash, in attempt 1, goes to the caller.
    // Other errors leave the loop at once.
    for (int attempt = 0;; ++attempt) {
        const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(entry.id);
        if (!stored.order)
            throw Error(SupplierOrdersNotifier::kDeletedElsewhere);
        // A retry after a lost answer ends here without a second write, so the receivedAt already
        // stored is kept.
        if (stored.order->status == SupplierOrderStatus::received || stored.order->status == SupplierOrderStatus::partial)
            co_return;
        SupplierOrder received = *stored.order;
        received.status = SupplierOrderStatus::received;
        // The time frozen when the receipt was begun, not the time of this write: a receipt
        // finished a day later still carries the first day's time.
        received.receivedAt = QDateTime::fromString(entry.inputs.value(QLatin1String("receivedAt")).toString(), Qt::ISODateWithMs);
        try {
            co_await repository->writeStatus(received, stored.updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            // Changed meanwhile: read it again, once.
            if (attempt > 0)
                throw;
        }
    }
}

} // namespace

WorkIdentity deliveryWork(const QString& orderId)
{
    // The order id and a fixed "1" make up the identity, so callers naming the same order get
    // equal values and compete for one claim.
    return {QStringLiteral("delivery"), {orderId, QStringLiteral("1")}, QStringLiteral("Receiving this purchase order")};
}

std::optional<OperationEntry> unfinished(state::ProviderContainer& container, const QString& orderId)
{
    std::optional<OperationEntry> entry = container.read(operationJournalProvider)->find(kJournalKind, orderId);
    // A closed entry counts as none, so receive then starts afresh by checking the stored order.
    if (entry && !entry->isOpen())
        return std::nullopt;
    return entry;
}

QCoro::Task<OrderReceived> receive(state::ProviderContainer& container, QString orderId, QString locationId, QString reference)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository = receiptRepository(container);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    std::optional<OperationEntry> entry = unfinished(container, orderId);
    if (entry && entry->outcome(kStockStep) == Outcome::notStarted) {
        // Nothing this device sent added stock (it was refused, or never went): another
        // device may have received the order meanwhile, under a key of its own.
        const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(orderId);
        if (const QString why = whyNotReceivable(stored.order); !why.isEmpty()) {
            co_await journal->forget(entry->kind, entry->id);
            throw Error(why);
        }
    }
    if (!entry) {
        const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(orderId);
        if (const QString why = whyNotReceivable(stored.order); !why.isEmpty())
            throw Error(why);
        const OrderReceiptPlan plan =
            orderReceiptPlan(*stored.order, container.read(allProductsUnfilteredProvider).valueOr({}), locationId);
        const QDateTime now = clock();
        // From here on the entry rules: a later call that finds it open uses the deltas and
        // reference frozen in it, whatever locationId and reference that call is given.
        entry = OperationEntry{kJournalKind, orderId, reference, now, now, receiptInputs(reference, now, plan)};
        // With nothing to add, as when both lines of an order end in notAdded, the stock step is
        // done from the start: Shopify is not called, the order is still marked received, and the
        // result is 0 with two names.
        if (plan.deltas.isEmpty())
            entry->setStep(OperationStep{kStockStep, Outcome::done});
    }
    const OrderReceived result = receivedOf(*entry);
    // An exception is kept here and dealt with after the try block, because C++ allows no co_await
    // inside a catch handler and the clean-up has to wait on the journal.
    std::exception_ptr failure;
    bool claimed = false;
    try {
        entry->problem.reset();
        // Written before the claim and before any stock change, so that a restart in between finds
        // the entry.
        co_await journal->write(*entry);
        // Taken on every try: a retry whose claim another device took over is refused.
        WorkClaims claims(container);
        const ClaimTaken taken = co_await claims.take(deliveryWork(orderId), claimOperationOf(*entry));
        // Set only once take has returned, so that the failure path does not try to end a claim
        // this call was refused.
        claimed = true;
        recordClaim(*entry, taken);
        co_await journal->write(*entry);
        // A retry whose stock is already in skips this block and goes straight to the status.
        if (entry->outcome(kStockStep) != Outcome::done) {
            const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
            if (!inventory)
                throw Error(QStringLiteral("Shopify service not available"));
            const QString orderId = entry->id;
            // Everything in the adjustment comes from the entry, and its key from the order id and
            // the attempt number, so a try after a restart asks for the same change. The id is
            // captured by value because the adjustment is moved into another coroutine.
            KeyedStockAdjustment adjustment{kStockStep, receiptDeltas(entry->inputs), kReceivedReason,
                entry->inputs.value(QLatin1String("reference")).toString(),
                [orderId](int attempt) { return orderReceiptKey(orderId, attempt); }};
            const QDateTime now = clock();
            co_await addStockOnce(inventory, journal, *entry, std::move(adjustment), now);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // If nothing went outside, the receipt is forgotten and the next call plans afresh.
        // Otherwise the stock may have changed, so the entry and its claim stay for a retry to
        // finish.
        if (!entry->reachedOutside()) {
            co_await journal->forget(entry->kind, entry->id);
            if (claimed)
                co_await endClaimOf(container, *entry);
        } else {
            entry->problem = failureText(failure);
            co_await journal->write(*entry);
        }
        std::rethrow_exception(failure);
    }
    // A separate block, because a failure from here on means something else to the caller: the
    // stock step is behind, the entry stays open, and the next call has only the status and the
    // claims left to do.
    try {
        co_await writeReceivedStatus(repository, *entry);
        co_await completeClaimsOf(container, *entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString why = QStringLiteral("The stock was added in Shopify, but the order could not be marked received: ")
            + failureText(failure);
        entry->problem = why;
        co_await journal->write(*entry);
        throw OrderStockAddedError(why);
    }
    entry->setStep(OperationStep{kStatusStep, Outcome::done});
    co_await journal->finish(*entry);
    co_return result;
}

QCoro::Task<> giveUp(state::ProviderContainer& container, QString orderId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
    const QString by = staff ? staff->name : QString();
    const QString kind = kJournalKind;
    const std::optional<OperationEntry> entry = journal->find(kind, orderId);
    if (!entry)
        co_return;
    // Its claims are let go by work begun now, which reads the container before it
    // waits: the container may be gone once the journal has written.
    QCoro::Task<> freeing = endClaimOf(container, *entry);
    co_await journal->giveUp(kind, orderId, by, why);
    co_await std::move(freeing);
}

} // namespace ravelin::order_receiving
