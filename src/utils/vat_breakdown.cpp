#include "utils/vat_breakdown.h"

#include <cstdlib>

namespace ravelin {

QString VatRate::label() const { return QStringLiteral("VAT @ %1%").arg(percent); }

VatBreakdown VatBreakdown::ofGross(qint64 grossPence, VatRate rate)
{
    // gross × 100 / (100 + rate) in whole numbers, rounded half away from zero.
    const qint64 divisor = 100 + rate.percent;
    const qint64 magnitude = (std::llabs(grossPence) * 200 + divisor) / (2 * divisor);
    const qint64 net = grossPence < 0 ? -magnitude : magnitude;
    return {grossPence, net, grossPence - net, rate};
}

} // namespace ravelin
