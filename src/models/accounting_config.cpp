#include "models/accounting_config.h"

#include "models/stored_fields.h"

#include <cmath>

namespace ravelin {

AccountingConfig AccountingConfig::fromMap(const QVariantMap& map)
{
    AccountingConfig config;
    config.stockSource = stored::enumValue(map, kStockSource, kStockSourceNames, config.stockSource);
    const double rate = stored::checkedPounds(map, kLoyaltyRedemptionRate).value_or(0);
    config.loyaltyRedemptionRate = std::isfinite(rate) && rate > 0 && rate <= kMostPointValuePounds ? rate : 0;
    return config;
}

} // namespace ravelin
