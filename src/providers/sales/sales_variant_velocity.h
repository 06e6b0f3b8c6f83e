#pragma once

#include "providers/stock/variant_velocity_source.h"

namespace ravelin {

// The stock area's velocity read through the sales reports' client.
class SalesVariantVelocity : public VariantVelocitySource {
public:
    bool isConfigured(state::ProviderContainer& container) const override;
    QCoro::Task<VariantVelocity> unitsSoldSince(state::ProviderContainer& container, QDateTime since) const override;
};

} // namespace ravelin
