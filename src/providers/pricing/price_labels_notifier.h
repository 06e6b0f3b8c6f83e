#pragma once

#include "models/pricing/price_label_change.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shelf-label queue. Features that change selling prices in the online store, or
// create products, queue their labels here once the store has the change. The live
// list of the queue belongs to the price labels screen; until it is kept here the
// state stays empty.
class PriceLabelsNotifier : public state::Notifier<QList<PriceLabelChange>> {
    Q_OBJECT
public:
    QList<PriceLabelChange> build(state::Ref& ref) override;

    // Writes the entries, each whole at its id, through the repository of the moment;
    // nothing for an empty list. A failed write reaches the caller.
    QCoro::Task<> createFromRrpUpdates(QList<PriceLabelChange> changes);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<PriceLabelsNotifier> priceLabelsProvider;

} // namespace ravelin
