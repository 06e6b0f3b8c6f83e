#pragma once

#include "utils/pricing/price_updates.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pricing {

// What a price action did: how many of the asked prices the online store took, and the
// failure that stopped it.
struct PricingUpdateOutcome {
    int written = 0;
    int asked = 0;
    bool labelsQueued = false;
    std::optional<QString> failure;

    QString message() const { return priceUpdateMessage(written, asked, labelsQueued, failure); }
};

// Writes each row's price to the online store with two decimals, one product after
// another and compare-at prices untouched, queues a shelf label ("Cost Comparison") for
// every variant the store took, also when a later product failed, and downloads the
// catalogue again once every price is written. Without a client nothing is written.
QCoro::Task<PricingUpdateOutcome> applyPricingPrices(state::ProviderContainer& container, QList<PricedRow> rows);

} // namespace ravelin::pricing
