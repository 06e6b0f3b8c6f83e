#include "utils/vat_breakdown.h"

#include <cstdlib>

namespace ravelin {

VatBreakdown VatBreakdown::ofGross(qint64 grossPence)
{
    // gross × 5 / 6 in whole numbers, rounded half away from zero.
    const qint64 magnitude = (std::llabs(grossPence) * 10 + 6) / 12;
    const qint64 net = grossPence < 0 ? -magnitude : magnitude;
    return {grossPence, net, grossPence - net};
}

std::optional<VatBreakdown> tillSaleVatBreakdown(const QString& vatNumber, qint64 totalPence, qint64 tipPence,
                                                 qint64 giftCardPence)
{
    if (vatNumber.trimmed().isEmpty())
        return std::nullopt;
    return VatBreakdown::ofGross(totalPence - tipPence - giftCardPence);
}

} // namespace ravelin
