/*
 * Works out how many shots a tasting pours and what it earns. The shot count is computed first,
 * from an exact reading of the rate, and every bottle's value and cost is then multiplied by it.
 * The summary's money is kept in doubles, in pounds, and is not rounded here.
 */
#include "services/bar/bar_tasting.h"

#include "utils/exact_decimal.h"
#include "utils/pence.h"
#include "utils/vat_breakdown.h"

#include <QLocale>


namespace ravelin {

qint64 tastingShots(qint64 people, double shotsPerPerson)
{
    const std::optional<ExactDecimal> rate = exactDecimalOf(shotsPerPerson);
    // Without an exact reading a positive rate for at least one person counts as the largest
    // amount; anything else, such as NaN, gives 0.
    if (!rate)
        return people > 0 && shotsPerPerson > 0 ? pence::kMost : 0;
    const __int128 numerator = __int128(people) * rate->numerator;
    const __int128 denominator = rate->denominator();
    // Rounded up: toward +infinity for either sign.
    __int128 shots = numerator / denominator;
    // Integer division drops the fraction toward zero, so only a positive remainder needs one
    // more: 3 × 1.5 = 4.5 goes from 4 to 5, while -4.5 is already -4.
    if (numerator % denominator > 0)
        ++shots;
    return shots > pence::kMost ? pence::kMost : shots < -pence::kMost ? -pence::kMost : qint64(shots);
}

QString tastingRateText(double shotsPerPerson)
{
    QString text = QString::number(shotsPerPerson, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString tastingReference(qint64 people, double shotsPerPerson, qint64 shots)
{
    return QStringLiteral("Tasting: %1 people \u00D7 %2 = %3 shots per bottle")
        .arg(people)
        .arg(tastingRateText(shotsPerPerson))
        .arg(shots);
}

TastingSummary summariseTasting(const QList<TastingBottle>& bottles, qint64 people, double shotsPerPerson,
    qint64 ticketPencePerPerson, const BarPricingConfig& pricing)
{
    TastingSummary summary;
    summary.shotsPerBottle = tastingShots(people, shotsPerPerson);
    summary.totalShots = pence::times(summary.shotsPerBottle, bottles.size());
    const qint64 standardShots = pricing.shotsForSizeCl(BarPricingConfig::kStandardSizeCl);
    // Price times divisor gives back the 70 cl base, and dividing by the shots gives one shot's
    // cost: £5.60 with divisor 5 and 28 shots costs £1.00.
    const double costRatio =
        pricing.priceDivisor > 0 && standardShots > 0 ? pricing.priceDivisor / double(standardShots) : 10.0 / 26.0;
    const double shots = double(summary.shotsPerBottle);
    for (const TastingBottle& bottle : bottles) {
        const double price = double(bottle.barPricePence) / 100;
        double cost = price * costRatio;
        if (bottle.unitCostTenThousandths)
            cost = double(*bottle.unitCostTenThousandths) / 10000;
        else
            summary.costEstimated = true;
        summary.valueAtBarPrices += price * shots;
        summary.costOfShots += cost * shots;
    }
    summary.ticketRevenueInclVat = double(pence::times(ticketPencePerPerson, people)) / 100;
    const int vat = VatRate::standard().percent;
    // The price includes the VAT, so it is divided out: at 20 percent, £120 leaves £100.
    summary.ticketRevenueExVat = summary.ticketRevenueInclVat * 100 / (100 + vat);
    summary.profit = summary.ticketRevenueExVat - summary.costOfShots;
    // Takings of zero would divide by nothing, so the margin then stays none.
    if (summary.ticketRevenueExVat > 0)
        summary.marginPercent = summary.profit / summary.ticketRevenueExVat * 100;
    return summary;
}

} // namespace ravelin
