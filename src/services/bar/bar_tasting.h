#pragma once

#include "models/bar_pricing_config.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The shots each bottle pours at a tasting: people × the shots per person, rounded up,
// with the rate taken exactly as its shortest decimal text reads (1.1 × 50 is 55).
qint64 tastingShots(qint64 people, double shotsPerPerson);
// The rate in its shortest decimal form with at least one decimal place: 1.5, 2.0.
QString tastingRateText(double shotsPerPerson);
// "Tasting: 4 people × 1.5 = 6 shots per bottle".
QString tastingReference(qint64 people, double shotsPerPerson, qint64 shots);

// One bottle tasted, as the tasting's figures need it.
struct TastingBottle {
    qint64 barPricePence = 0;
    std::optional<qint64> unitCostTenThousandths;
};

// What a tasting earned against what its shots cost, in pounds.
struct TastingSummary {
    qint64 shotsPerBottle = 0;
    qint64 totalShots = 0;
    double ticketRevenueInclVat = 0;
    double ticketRevenueExVat = 0;
    double costOfShots = 0;
    double profit = 0;
    // The profit as a percentage of the takings without VAT; none without takings.
    std::optional<double> marginPercent;
    double valueAtBarPrices = 0;
    // Some bottle has no unit cost, so its cost is estimated from its bar price.
    bool costEstimated = false;
};

// The figures of a tasting: each bottle pours the shots; a bottle without a unit cost
// is costed at its bar price × the divisor ÷ the 70 cl shot count (10 ÷ 26 when
// either is not above 0), as a shot's price and cost come from the same base.
TastingSummary summariseTasting(const QList<TastingBottle>& bottles, qint64 people, double shotsPerPerson,
    qint64 ticketPencePerPerson, const BarPricingConfig& pricing);

} // namespace ravelin
