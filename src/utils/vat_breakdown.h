#pragma once

#include <QString>
#include <QtGlobal>

namespace ravelin {

// A VAT rate and how receipts name it. Sales are at the United Kingdom's standard rate;
// a rate of its own for a kind of goods is a VatRate like this one.
struct VatRate {
    int percent = 20;

    static constexpr VatRate standard() { return {}; }
    // "VAT @ 20%".
    QString label() const;
    bool operator==(const VatRate&) const = default;
};

// The VAT inside a gross amount at a rate: the net is the gross × 100 ÷ (100 + rate) to
// the nearest penny, halves away from zero, and the VAT what is left.
struct VatBreakdown {
    qint64 grossPence = 0;
    qint64 netPence = 0;
    qint64 vatPence = 0;
    VatRate rate;

    // Inline, so that a caller of a rate known at compiling (a sales report's thousands
    // of lines) divides by a constant.
    static constexpr VatBreakdown ofGross(qint64 grossPence, VatRate rate = VatRate::standard())
    {
        // gross × 100 / (100 + rate) in whole numbers, rounded half away from zero.
        const qint64 divisor = 100 + rate.percent;
        const qint64 magnitude = ((grossPence < 0 ? -grossPence : grossPence) * 200 + divisor) / (2 * divisor);
        const qint64 net = grossPence < 0 ? -magnitude : magnitude;
        return {grossPence, net, grossPence - net, rate};
    }
    bool operator==(const VatBreakdown&) const = default;
};

} // namespace ravelin
