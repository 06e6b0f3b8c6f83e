#include "providers/stock/stock_open_work.h"

#include "models/stock/restock_transfer_plan.h"
#include "providers/open_work_kinds.h"
#include "providers/stock/transfer_submission.h"

namespace ravelin {

namespace {

// The entry's id is the transfer's: it goes on from the journal's entry as it is now.

QCoro::Task<> finishTransfer(state::ProviderContainer& container, OperationEntry entry)
{
    co_await finishRestockTransfer(container, entry.id);
}

QCoro::Task<> giveUpTransfer(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    co_await giveUpRestockTransfer(container, entry.id, std::move(why));
}

} // namespace

void addStockOpenWork(OpenWorkKinds& kinds)
{
    kinds.add({RestockTransferPlan::kJournalKind, QStringLiteral("Restock transfer"), finishTransfer, giveUpTransfer});
}

} // namespace ravelin
