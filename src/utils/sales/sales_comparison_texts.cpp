#include "utils/sales/sales_comparison_texts.h"

#include "utils/counted.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

std::optional<QString> comparisonChangeText(const SalesComparison& comparison)
{
    const std::optional<double> change = comparison.change();
    if (!change)
        return std::nullopt;
    // change() is a fraction, so 0.1234 is multiplied by 100 and printed as "12.3%".
    return QString::number(std::abs(*change) * 100, 'f', 1) + QLatin1Char('%');
}

QString comparisonNoChangeText(const SalesComparison& comparison)
{
    if (comparison.change())
        return {};
    return comparison.prior.recordedDays < 1 ? QStringLiteral("no comparison") : QStringLiteral("\u2014");
}

QString comparisonDaysLine(const SalesComparison& comparison)
{
    // priorYearRange keeps both ranges equally long, so this one count serves both years.
    const QString days = counted(comparison.current.range.dayCount(), QStringLiteral("day"), QStringLiteral("days"));
    if (comparison.prior.recordedDays < 1)
        return days + QStringLiteral(" \u00b7 nothing recorded for the same period last year");
    return days + QStringLiteral(" vs the same ") + days + QStringLiteral(" last year (")
        + money::wholePounds(comparison.prior.totalPence) + QLatin1Char(')');
}

QString comparisonPartialNote(const SalesComparison& comparison)
{
    if (!comparison.priorIsPartial())
        return {};
    return QStringLiteral("Last year is only partly recorded, so the comparison covers %1 of %2 days.")
        .arg(comparison.prior.recordedDays)
        .arg(comparison.prior.range.dayCount());
}

QString comparisonBucketTip(const ComparisonBucket& bucket)
{
    QString tip = bucket.label + QStringLiteral("\nThis year: ") + money::total(bucket.currentPence);
    // Only an absent figure reads as no data; a recorded 0 is shown as an amount.
    if (!bucket.priorPence)
        return tip + QStringLiteral("\nLast year: no data");
    // This year less last year: 12,000 pence against 10,000 gives 2,000, and a fall comes out
    // negative.
    const qint64 difference = pence::add(bucket.currentPence, -*bucket.priorPence);
    return tip + QStringLiteral("\nLast year: ") + money::total(*bucket.priorPence) + QLatin1Char('\n')
        + money::signedGrouped(difference);
}

} // namespace ravelin
