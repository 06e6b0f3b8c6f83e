#pragma once

#include "utils/stock/inventory_analytics.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Where the inventory analytics read how many units of each variant sold: the sales
// reports' reading of the online store's paid orders. Given by the sales area.
class VariantVelocitySource {
public:
    virtual ~VariantVelocitySource() = default;

    // Whether an online store is connected to read from.
    virtual bool isConfigured(state::ProviderContainer& container) const = 0;
    // Units of each variant on paid orders created after the moment. Failures reach
    // the caller.
    virtual QCoro::Task<VariantVelocity> unitsSoldSince(state::ProviderContainer& container, QDateTime since) const = 0;
};

} // namespace ravelin
