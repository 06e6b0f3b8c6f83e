#include "providers/pos/pos_open_work.h"

#include "models/pos/sale_journal.h"
#include "providers/open_work_kinds.h"
#include "providers/pos/pos_sale_road.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

// The entry's id is the tab's draft-order id: the road goes on from the journal's entry
// as it is now. The road is held for the call's whole wait.

QCoro::Task<> finishTabPayment(state::ProviderContainer& container, OperationEntry entry)
{
    const std::shared_ptr<PosSaleRoad> road = container.read(posSaleRoadProvider);
    co_await road->finishNow(entry.kind, entry.id);
}

QCoro::Task<> giveUpTabPayment(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    const std::shared_ptr<PosSaleRoad> road = container.read(posSaleRoadProvider);
    co_await road->giveUp(entry.kind, entry.id, std::move(why));
}

// The road's first read of the journal journals again each tab's payment found from the
// bar's copy.
void findPaymentsAgain(state::ProviderContainer& container) { container.read(posSaleRoadProvider)->sales(); }

} // namespace

void addPosOpenWork(OpenWorkKinds& kinds)
{
    kinds.add(
        {SaleJournal::kTabSaleKind, QStringLiteral("Bar tab payment"), finishTabPayment, giveUpTabPayment, findPaymentsAgain});
}

} // namespace ravelin
