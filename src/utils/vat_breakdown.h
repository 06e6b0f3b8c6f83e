#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ravelin {

// The VAT inside a gross amount at the standard rate of 20 %: the net is the gross ÷ 1.2
// to the nearest penny, halves away from zero, and the VAT what is left.
struct VatBreakdown {
    qint64 grossPence = 0;
    qint64 netPence = 0;
    qint64 vatPence = 0;

    static VatBreakdown ofGross(qint64 grossPence);
    bool operator==(const VatBreakdown&) const = default;
};

// The VAT breakdown a till sale's receipt shows: none when the shop has no VAT number;
// otherwise of the total charged less a freely given tip and the gift cards sold, which
// are outside VAT's scope. The till's receipt document and its receipt screen both show
// this one rule.
std::optional<VatBreakdown> tillSaleVatBreakdown(const QString& vatNumber, qint64 totalPence, qint64 tipPence,
                                                 qint64 giftCardPence);

} // namespace ravelin
