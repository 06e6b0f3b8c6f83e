#pragma once

#include "models/stock_source.h"

#include <QString>
#include <QVariantMap>

#include <array>

namespace ravelin {

inline constexpr std::array<const char*, 2> kStockSourceNames = {"shopify", "appManaged"};

// The store's accounting settings (document "accounting" of its "config" collection),
// as far as the till and the stock interface read them. Missing keys give the defaults.
struct AccountingConfig {
    static inline const QString kStockSource = QStringLiteral("stockSource");
    static inline const QString kLoyaltyRedemptionRate = QStringLiteral("loyaltyRedemptionRate");

    StockSource stockSource = StockSource::shopify;
    // The most a point may be worth; a stored value above it is taken for a slip.
    static constexpr double kMostPointValuePounds = 100;

    // Pounds per loyalty point; 0 means points cannot be redeemed and carry no liability.
    double loyaltyRedemptionRate = 0;

    bool operator==(const AccountingConfig&) const = default;

    // An unknown stock source name gives the default; a rate that is not a number
    // fails the read (ravelin::Error); a rate that is not finite, not above 0 or above
    // the most a point may be worth reads as unset (0).
    static AccountingConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
