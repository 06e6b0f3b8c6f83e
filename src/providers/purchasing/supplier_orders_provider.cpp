/*
 * Keeps the list of purchase orders live from the store and carries out changes to it. Each change
 * is shown first and written after; if it fails, the list is corrected and the error rethrown. A
 * new order goes through save, which writes it whole, while the changes to a stored order differ
 * only in the check and the write they hand to changeAsRead. That method reads the order, runs the
 * check and writes under the version just read, so a change made elsewhere in between makes the
 * write fail instead of being overwritten.
 */
#include "providers/purchasing/supplier_orders_provider.h"

#include "platform/document_store/write_batch.h"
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
    return repository.watchReadable(
        [onItems = std::move(onItems)](repository::ReadableList<SupplierOrder> list) {
            for (const repository::UnreadableDocument& bad : list.unreadable) {
                // Recorded only when the document is flagged as changed, so one bad order need not
                // fill the crash log each time the list arrives. The readable orders are passed on
                // either way.
                if (bad.changed)
                    platform::CrashLog::record(
                        QStringLiteral("The purchase order %1 cannot be read and is left out: %2").arg(bad.id, bad.message),
                        QString(), QStringLiteral("supplier-orders-read"));
            }
            onItems(std::move(list.records));
        },
        std::move(onError));
}

void SupplierOrdersNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("supplier-orders-stream"));
}

namespace {

// The order in place of the one with its id, or at the end.
void putSupplierOrder(QList<SupplierOrder>& orders, const SupplierOrder& order)
{
    // An order already listed keeps its place; only an unknown id lengthens the list.
    const auto held = std::find_if(
        orders.begin(), orders.end(), [&](const SupplierOrder& each) { return each.id == order.id; });
    if (held != orders.end())
        *held = order;
    else
        orders.append(order);
}

std::optional<SupplierOrder> heldSupplierOrder(const QList<SupplierOrder>& orders, const QString& id)
{
    const auto held = std::find_if(orders.cbegin(), orders.cend(), [&](const SupplierOrder& each) { return each.id == id; });
    return held == orders.cend() ? std::nullopt : std::optional(*held);
}

std::shared_ptr<FirestoreSupplierOrderRepository> orderRepositoryOrFail(
    const std::shared_ptr<FirestoreSupplierOrderRepository>& repository)
{
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the order in."));
    return repository;
}

// The order as the store holds it now; none when it cannot be read (what was shown
// before then stays the best guess).
QCoro::Task<std::optional<FirestoreSupplierOrderRepository::Stored>> storedNow(
    std::shared_ptr<FirestoreSupplierOrderRepository> repository, QString orderId)
{
    // The error is swallowed because this runs after a write has already failed: the caller is to
    // get that first failure, not the one from reading back.
    try {
        co_return co_await repository->getStored(std::move(orderId));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

void SupplierOrdersNotifier::show(const QString& orderId, const std::optional<SupplierOrder>& order)
{
    // Works on a copy and sets it as the new state in one go. No order means the id is removed,
    // which does nothing if it is not listed.
    QList<SupplierOrder> orders = state();
    if (order)
        putSupplierOrder(orders, *order);
    else
        orders.removeIf([&](const SupplierOrder& each) { return each.id == orderId; });
    setState(std::move(orders));
}

QCoro::Task<> SupplierOrdersNotifier::save(SupplierOrder order)
{
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository = orderRepositoryOrFail(this->repository());
    // Must be taken before show replaces the order, as it is the only record of what to put back.
    // For a new order it is empty, so putting it back removes the order from the list.
    const std::optional<SupplierOrder> before = heldSupplierOrder(state(), order.id);
    show(order.id, order);
    // The notifier may be destroyed during the waits below; the pointer then turns null and the
    // list is left alone. The repository is held by its own shared pointer, so the read after a
    // failure still works.
    const QPointer<SupplierOrdersNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await repository->save(order);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A write whose answer was lost may have been done: what the store holds now is
    // shown, the live list bringing no change it already had.
    const std::optional<FirestoreSupplierOrderRepository::Stored> now = co_await storedNow(repository, order.id);
    // Two kinds of empty differ here: a successful read that found no order removes it from the
    // list, while a failed read falls back to the order shown before.
    if (self)
        self->show(order.id, now ? now->order : before);
    std::rethrow_exception(failure);
}


// Which order the list ends with after a failure depends on how far this got. Failed read: the one
// shown before. Refused by the check: the stored one just read. Failed write: the stored one read
// again, if that works.
QCoro::Task<> SupplierOrdersNotifier::changeAsRead(const QString& orderId, const std::optional<SupplierOrder>& after,
    const std::function<void(const SupplierOrder& stored)>& check, const OrderWrite& write)
{
    // The store's repository, whether or not this list is followed live.
    const std::shared_ptr<FirestoreSupplierOrderRepository> repository =
        orderRepositoryOrFail(container().read(supplierOrderRepositoryProvider));
    const std::optional<SupplierOrder> before = heldSupplierOrder(state(), orderId);
    show(orderId, after);
    const QPointer<SupplierOrdersNotifier> self(this);
    std::optional<FirestoreSupplierOrderRepository::Stored> stored;
    std::exception_ptr failure;
    // Whether the write was sent: failed, it may have been done with its answer lost.
    bool sent = false;
    try {
        stored = co_await repository->getStored(orderId);
        // By now stored is set but holds no order, so the list drops the order when the failure is
        // handled below.
        if (!stored->order)
            throw Error(kDeletedElsewhere);
        check(*stored->order);
        // Set after the check and before the write: a refusal by the check needs no second read,
        // as nothing was sent.
        sent = true;
        co_await write(*repository, stored->updateTime);
    } catch (const platform::WritePreconditionError& e) {
        // The store's technical error is replaced by a message for staff: a missing document reads
        // as deleted, any other broken precondition as changed.
        failure = std::make_exception_ptr(
            Error(e.reason() == platform::WritePreconditionError::Reason::NotFound ? kDeletedElsewhere : kChangedElsewhere));
        // The version read is known to be out of date once the precondition fails, so it must not
        // be shown as the store's order.
        stored.reset();
        sent = false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (sent)
        stored = co_await storedNow(repository, orderId);
    if (self) {
        // What the store holds (read after the failed write, or before it), else what was
        // shown before; the live list brings any later change.
        if (stored)
            self->show(orderId, stored->order);
        else
            self->show(orderId, before);
    }
    std::rethrow_exception(failure);
}

// Refuses a stored order that is no longer the draft shown.
std::function<void(const SupplierOrder&)> SupplierOrdersNotifier::draftAsShown(const SupplierOrder& shown)
{
    return [shown](const SupplierOrder& stored) {
        // Tested before the full comparison, which would fail too for an order sent meanwhile but
        // with the less exact message.
        if (stored.status != SupplierOrderStatus::draft)
            throw Error(kNoLongerDraft);
        // The whole order is compared, not just the part to be written: a draft whose notes alone
        // were edited elsewhere also refuses a change of lines.
        if (stored != shown)
            throw Error(kChangedElsewhere);
    };
}

// Each call below names what it hands to changeAsRead before the wait: g++ 12 destroys
// a temporary of a co_await (a lambda, an optional) twice.
QCoro::Task<> SupplierOrdersNotifier::saveLines(SupplierOrder shown, QList<SupplierOrderLine> lines)
{
    // Starts from the order as shown, so the list keeps its other fields while the new lines are
    // on their way.
    SupplierOrder after = shown;
    after.lines = std::move(lines);
    const std::optional<SupplierOrder> showing = after;
    const std::function<void(const SupplierOrder&)> check = draftAsShown(shown);
    const OrderWrite write = [after](const FirestoreSupplierOrderRepository& repository, QString updateTime) {
        return repository.writeLines(after, std::move(updateTime));
    };
    co_await changeAsRead(shown.id, showing, check, write);
}

QCoro::Task<> SupplierOrdersNotifier::saveLinesAndNotes(SupplierOrder shown, SupplierOrder after)
{
    const std::optional<SupplierOrder> showing = after;
    const std::function<void(const SupplierOrder&)> check = draftAsShown(shown);
    const OrderWrite write = [after](const FirestoreSupplierOrderRepository& repository, QString updateTime) {
        return repository.writeLinesAndNotes(after, std::move(updateTime));
    };
    co_await changeAsRead(shown.id, showing, check, write);
}

// Only the stored status is checked, not the other fields, so lines edited elsewhere do not stop a
// status change. With `from` holding just draft, an order already sent is refused and the message
// names its present status.
QCoro::Task<> SupplierOrdersNotifier::saveStatus(SupplierOrder changed, QList<SupplierOrderStatus> from)
{
    const std::optional<SupplierOrder> showing = changed;
    const std::function<void(const SupplierOrder&)> check = [from](const SupplierOrder& stored) {
        if (!from.contains(stored.status))
            throw Error(QStringLiteral("This order is already %1 on another device: it was not changed.")
                    .arg(supplierOrderStatusLabel(stored.status).toLower()));
    };
    const OrderWrite write = [changed](const FirestoreSupplierOrderRepository& repository, QString updateTime) {
        return repository.writeStatus(changed, std::move(updateTime));
    };
    co_await changeAsRead(changed.id, showing, check, write);
}

QCoro::Task<> SupplierOrdersNotifier::deleteDraft(QString orderId)
{
    // Left empty on purpose: changeAsRead takes no order to mean that it disappears from the list
    // at once. If the delete is refused because the order was sent, the stored order is put back.
    const std::optional<SupplierOrder> gone;
    const std::function<void(const SupplierOrder&)> check = [](const SupplierOrder& stored) {
        if (stored.status != SupplierOrderStatus::draft)
            throw Error(QStringLiteral("This order is no longer a draft: it was not deleted."));
    };
    const OrderWrite write = [orderId](const FirestoreSupplierOrderRepository& repository, QString updateTime) {
        return repository.removeAsRead(orderId, std::move(updateTime));
    };
    co_await changeAsRead(orderId, gone, check, write);
}

} // namespace ravelin
