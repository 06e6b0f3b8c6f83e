#include "providers/sales/sales_open_work.h"

#include "models/sales/bar_move_plan.h"
#include "providers/open_work_kinds.h"
#include "providers/sales/sales_bar_move.h"

namespace ravelin {

namespace {

// The entry's id is the order's: the move goes on from the journal's entry as it is now.

QCoro::Task<> finishMove(state::ProviderContainer& container, OperationEntry entry)
{
    co_await finishBarMove(container, entry.id);
}

QCoro::Task<> giveUpMove(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    co_await giveUpBarMove(container, entry.id, std::move(why));
}

} // namespace

void addSalesOpenWork(OpenWorkKinds& kinds)
{
    kinds.add({BarMovePlan::kJournalKind, QStringLiteral("Sale moved to the bar"), finishMove, giveUpMove});
}

} // namespace ravelin
