/*
 * Connects four kinds of journaled purchasing work to the open-work list, each as a pair of
 * coroutines: one finishes an entry, the other gives it up with a reason. The pairs only translate
 * an entry into the arguments of the code that did the work in the first place. Invoice commits
 * and rollbacks are rebuilt from the plan in the entry's inputs, receipts go by entry id, and
 * reorder orders go by supplier.
 */
#include "providers/purchasing/purchasing_open_work.h"

#include "providers/open_work_kinds.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/purchasing/reorder_order_creation.h"
#include "providers/purchasing/supplier_order_receiving.h"

namespace ravelin {

namespace {

// Each finishes from the record frozen in its entry, whatever a screen held.

QCoro::Task<> finishCommit(state::ProviderContainer& container, OperationEntry entry)
{
    // The entry is a by-value parameter, so it stays in this coroutine's frame while the commit is
    // awaited.
    co_await InvoiceImportCommit(container).run(InvoiceCommitPlan::fromJson(entry.inputs), {});
}

QCoro::Task<> giveUpCommit(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    co_await InvoiceImportCommit(container).giveUp(entry.id, std::move(why));
}

QCoro::Task<> finishRollback(state::ProviderContainer& container, OperationEntry entry)
{
    co_await InvoiceImportRollback(container).run(InvoiceCommitPlan::fromJson(entry.inputs), {});
}

QCoro::Task<> giveUpRollback(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    co_await InvoiceImportRollback(container).giveUp(entry.id, std::move(why));
}

QCoro::Task<> finishReceipt(state::ProviderContainer& container, OperationEntry entry)
{
    // The unfinished receipt goes on as frozen (the location was chosen at its press); its
    // label is its reference.
    co_await order_receiving::receive(container, entry.id, QString(), entry.label);
}

QCoro::Task<> giveUpReceipt(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    co_await order_receiving::giveUp(container, entry.id, std::move(why));
}

QCoro::Task<> finishReorder(state::ProviderContainer& container, OperationEntry entry)
{
    // Creation looks up the supplier's open entry itself and goes on from that; the order's other
    // fields and the label count only when none is open.
    co_await reorder_order_creation::create(container, reorder_order_creation::orderOf(entry), entry.label);
}

QCoro::Task<> giveUpReorder(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    // Giving up takes the supplier's id, not the entry's: it ends the first open entry found for
    // that supplier, and does nothing when there is none.
    co_await reorder_order_creation::giveUp(container, reorder_order_creation::orderOf(entry).supplierId, std::move(why));
}

} // namespace

void addPurchasingOpenWork(OpenWorkKinds& kinds)
{
    kinds.add({InvoiceCommitPlan::kJournalKind, QStringLiteral("Invoice commit"), finishCommit, giveUpCommit});
    kinds.add({InvoiceImportRollback::kJournalKind, QStringLiteral("Invoice rollback"), finishRollback, giveUpRollback});
    kinds.add({order_receiving::kJournalKind, QStringLiteral("Purchase order receipt"), finishReceipt, giveUpReceipt});
    // The kind has to be the constant that new entries are journaled under, as pressed() does for
    // reorder orders.
    kinds.add({reorder_order_creation::kJournalKind, QStringLiteral("Reorder order"), finishReorder, giveUpReorder});
}

} // namespace ravelin
