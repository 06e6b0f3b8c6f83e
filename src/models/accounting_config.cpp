#include "models/accounting_config.h"

#include "models/stored_fields.h"

namespace ravelin {

AccountingConfig AccountingConfig::fromMap(const QVariantMap& map)
{
    AccountingConfig config;
    config.stockSource = stored::enumValue(map, kStockSource, kStockSourceNames, config.stockSource);
    config.loyaltyRedemptionRate = stored::checkedPounds(map, kLoyaltyRedemptionRate).value_or(0);
    return config;
}

} // namespace ravelin
