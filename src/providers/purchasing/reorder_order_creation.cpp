#include "providers/purchasing/reorder_order_creation.h"

#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "providers/work_claims.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "state/provider_container.h"

#include <QJsonObject>

namespace ravelin::reorder_order_creation {

namespace {

using Outcome = OperationStep::Outcome;

const QString kOrderStep = QStringLiteral("order");
const QString kDraftStep = QStringLiteral("draft");
const QString kOrderInput = QStringLiteral("order");
const QString kSupplierInput = QStringLiteral("supplierId");
const QString kDraftVersionInput = QStringLiteral("draftVersion");

template <typename Repository>
Repository required(Repository repository)
{
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the order in."));
    return repository;
}

// The order step: written once; after an unknown outcome, read back and written again
// only when the store does not have it.
QCoro::Task<> writeOrder(state::ProviderContainer& container, std::shared_ptr<OperationJournal> journal, OperationEntry& entry)
{
    const SupplierOrder order = orderOf(entry);
    // The store's repository, whether or not the orders' list is followed live.
    const auto orders = required(container.read(supplierOrderRepositoryProvider));
    if (entry.outcome(kOrderStep) == Outcome::unknown) {
        const FirestoreSupplierOrderRepository::Stored stored = co_await orders->getStored(order.id);
        if (stored.order) {
            entry.setStep(OperationStep{kOrderStep, Outcome::done});
            co_await journal->write(entry);
            co_return;
        }
    }
    const QDateTime now = container.read(clockProvider)();
    entry.setStep(OperationStep{kOrderStep, Outcome::unknown, now});
    co_await journal->write(entry);
    co_await orders->save(order);
    entry.setStep(OperationStep{kOrderStep, Outcome::done});
    co_await journal->write(entry);
}

// The draft step: the draft as it was at the press goes; one saved since, or one gone
// already, stays as it is. Repeating it does no harm.
QCoro::Task<> deleteDraft(state::ProviderContainer& container, std::shared_ptr<OperationJournal> journal, OperationEntry& entry)
{
    const QString supplierId = entry.inputs.value(kSupplierInput).toString();
    const QString version = entry.inputs.value(kDraftVersionInput).toString();
    const auto drafts = required(container.read(reorderThresholdRepositoryProvider));
    const QDateTime now = container.read(clockProvider)();
    entry.setStep(OperationStep{kDraftStep, Outcome::unknown, now});
    co_await journal->write(entry);
    try {
        co_await drafts->deleteDraftAsRead(supplierId, version);
    } catch (const platform::WritePreconditionError&) {
        // Edited on another device since the press, or deleted: kept as it is.
    }
    entry.setStep(OperationStep{kDraftStep, Outcome::done});
    co_await journal->write(entry);
}

} // namespace

OperationEntry pressed(const SupplierOrder& order, const QString& supplierName, const std::optional<QString>& draftVersion,
    const QDateTime& at)
{
    QJsonObject inputs{{kOrderInput, QJsonObject::fromVariantMap(order.toMap())}, {kSupplierInput, order.supplierId}};
    if (draftVersion)
        inputs.insert(kDraftVersionInput, *draftVersion);
    OperationEntry entry{kJournalKind, order.id, QStringLiteral("Order for ") + supplierName, at, at, inputs};
    // Without a draft at the press there is none of this press to delete.
    if (!draftVersion)
        entry.setStep(OperationStep{kDraftStep, Outcome::done});
    return entry;
}

std::optional<WorkIdentity> draftWork(const OperationEntry& entry)
{
    const QString version = entry.inputs.value(kDraftVersionInput).toString();
    if (version.isEmpty())
        return std::nullopt;
    return WorkIdentity{kJournalKind, {entry.inputs.value(kSupplierInput).toString(), version},
        QStringLiteral("Ordering this supplier's reorder draft")};
}

SupplierOrder orderOf(const OperationEntry& entry)
{
    return SupplierOrder::fromMap(entry.inputs.value(kOrderInput).toObject().toVariantMap());
}

std::optional<OperationEntry> unfinished(state::ProviderContainer& container, const QString& supplierId)
{
    for (const OperationEntry& entry : container.read(operationJournalProvider)->entriesOf(kJournalKind)) {
        if (entry.isOpen() && entry.inputs.value(kSupplierInput).toString() == supplierId)
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<SupplierOrder> create(state::ProviderContainer& container, SupplierOrder order, QString supplierName)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    std::optional<OperationEntry> entry = unfinished(container, order.supplierId);
    if (!entry) {
        const auto drafts = required(container.read(reorderThresholdRepositoryProvider));
        const std::optional<QString> version = co_await drafts->draftVersion(order.supplierId);
        entry = pressed(order, supplierName, version, container.read(clockProvider)());
    }
    std::exception_ptr failure;
    bool claimed = false;
    try {
        entry->problem.reset();
        co_await journal->write(*entry);
        // The draft as read at the press is claimed before the order is written, on every
        // try: a press of the same draft on another device, or a retry whose claim another
        // device took over, is refused and told who orders it.
        if (const std::optional<WorkIdentity> work = draftWork(*entry)) {
            WorkClaims claims(container);
            const ClaimTaken taken = co_await claims.take(*work, claimOperationOf(*entry));
            claimed = true;
            recordClaim(*entry, taken);
            co_await journal->write(*entry);
        }
        if (entry->outcome(kOrderStep) != Outcome::done)
            co_await writeOrder(container, journal, *entry);
        if (entry->outcome(kDraftStep) != Outcome::done)
            co_await deleteDraft(container, journal, *entry);
        co_await completeClaimsOf(container, *entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!entry->reachedOutside()) {
            co_await journal->forget(entry->kind, entry->id);
            if (claimed)
                co_await endClaimOf(container, *entry);
        } else {
            entry->problem = errorMessage(failure);
            co_await journal->write(*entry);
        }
        std::rethrow_exception(failure);
    }
    co_await journal->finish(*entry);
    co_return orderOf(*entry);
}

QCoro::Task<> giveUp(state::ProviderContainer& container, QString supplierId, QString why)
{
    const std::optional<OperationEntry> entry = unfinished(container, supplierId);
    if (!entry)
        co_return;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
    const QString by = staff ? staff->name : QString();
    const QString kind = kJournalKind;
    const QString id = entry->id;
    // Its claim is let go by work begun now, which reads the container before it waits:
    // the container may be gone once the journal has written.
    QCoro::Task<> freeing = endClaimOf(container, *entry);
    co_await journal->giveUp(kind, id, by, why);
    co_await std::move(freeing);
}

} // namespace ravelin::reorder_order_creation
