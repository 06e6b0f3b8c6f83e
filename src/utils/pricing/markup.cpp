/*
 * Works out a mark-up price in whole pence and turns typed amounts into the integers it needs. A
 * field's text passes through keptAmountText(), then hundredthsOf(), whose result serves as either
 * the cost or the mark-up of markupOn().
 */
#include "utils/pricing/markup.h"

#include "utils/exact_decimal.h"
#include "utils/pence.h"
#include "utils/vat_breakdown.h"

namespace ravelin::markup {

namespace {

constexpr qint64 kWhole = 10000; // 100 % in hundredths of a percent

// numerator ÷ denominator to the nearest whole, halves away from zero, held within
// the money rules' range; both are not negative here.
qint64 roundedQuotient(__int128 numerator, qint64 denominator)
{
    // Adding half the denominator before the truncating division rounds to nearest; 128 bits keep
    // the product from overflowing.
    const __int128 quotient = (numerator + denominator / 2) / denominator;
    return quotient > pence::kMost ? pence::kMost : qint64(quotient);
}

} // namespace

std::optional<MarkupResult> markupOn(std::optional<qint64> costPence, std::optional<qint64> markupHundredths)
{
    if (!costPence || *costPence <= 0 || !markupHundredths || *markupHundredths < 0)
        return std::nullopt;
    const qint64 cost = *costPence;
    MarkupResult result;
    // A cost of 999 at 1250 gives 1123.875, so 1124; VAT at 20 % is 224.8, so 225; the sum is 1349
    // and the profit 125.
    result.exVatPence = roundedQuotient(__int128(cost) * (kWhole + *markupHundredths), kWhole);
    // Taken from the rounded price, so that the pence shown add up.
    result.vatPence = roundedQuotient(__int128(result.exVatPence) * VatRate::standard().percent, 100);
    result.incVatPence = pence::add(result.exVatPence, result.vatPence);
    result.profitPence = pence::add(result.exVatPence, -cost);
    return result;
}

QString keptAmountText(const QString& typed)
{
    qsizetype end = 0;
    qsizetype point = -1;
    // "12.345" stops at the third decimal and keeps "12.34"; a second point fails the digit test
    // and stops it too.
    for (; end < typed.size(); ++end) {
        const QChar c = typed[end];
        if (c == u'.' && point < 0)
            point = end;
        else if (!(c >= u'0' && c <= u'9') || (point >= 0 && end - point > 2))
            break;
    }
    return typed.left(end);
}

std::optional<qint64> hundredthsOf(const QString& kept)
{
    const std::optional<ExactDecimal> value = readExactDecimal(kept);
    if (!value)
        return std::nullopt;
    return value->scaledTo(2);
}

QString markupLabel(qint64 markupHundredths)
{
    return ExactDecimal{markupHundredths, 2}.text() + u'%';
}

} // namespace ravelin::markup
