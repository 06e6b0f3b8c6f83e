#pragma once

#include "models/bar_pricing_config.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ravelin {

struct ProductVariant;

// What one bottle gives the bar: the shots it pours (the stock each bottle adds), and
// one shot's selling price and cost, each rounded once from exact figures: the price
// to whole pence, the cost to ten-thousandths of a pound, as the online store takes
// them. The transfer preview, the store and the messages all show these figures.
struct BarShotPricing {
    qint64 shotsPerBottle = 0;
    qint64 shotPricePence = 0;
    qint64 perShotCostTenThousandths = 0;

    bool operator==(const BarShotPricing&) const = default;

    // The price as the store takes it: "5.50".
    QString shotPriceText() const;
    double shotPricePounds() const { return double(shotPricePence) / 100; }
    // The cost in pounds, exact to its four decimals when written with four.
    double perShotCostPounds() const { return double(perShotCostTenThousandths) / 10000; }
    // The cost to whole pence, for showing as money.
    qint64 perShotCostPence() const;
};

// A variant's price text in whole pence (more decimals rounded half away from zero);
// 0 when it is not a decimal number.
qint64 retailPence(const QString& priceText);
// A unit cost in ten-thousandths of a pound, from its shortest decimal text; none
// without a cost or for one that is not a finite amount below a billion pounds.
std::optional<qint64> costTenThousandths(std::optional<double> unitCost);

// The shots and the shot's price and cost of a bottle of the size (whole cl; 0 or
// less for none) from its unit cost (none when the store holds none) and retail price.
// The base is the retail price, or with the cost base the unit cost (else the retail
// price ÷ 1.44); it is scaled to a 70 cl bottle, so a shot sells and costs the same
// whatever size it was poured from. The price is that ÷ the divisor (the whole of it
// for a divisor not above 0), the cost that ÷ the 70 cl shot count. Only the shots
// follow the real size.
BarShotPricing computeBarShot(
    std::optional<qint64> unitCostTenThousandths, const BarPricingConfig& config, int sizeCl, qint64 retailPence);
// The same for a bottle variant, from its unit cost and its price text.
BarShotPricing computeBarShot(const ProductVariant& bottle, const BarPricingConfig& config, int sizeCl);

} // namespace ravelin
