/*
 * Works out and words the figures for comparing configured payment fees with those charged. Rates
 * and differences are fractions throughout, 0.015 for 1.5%, even in fields and parameters named
 * Pct, and become percentages only in percentText.
 */
#include "utils/sales/fee_comparison.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

double configuredFeeShare(const PaymentMethodRate& rate) { return (rate.onlineRatePct + rate.inPersonRatePct) / 2; }

FeeDeltaTone feeDeltaTone(double delta)
{
    // Rounding first removes the tiny errors of subtracting doubles: 0.002 becomes 2000 and is
    // over, 0.0019 becomes 1900 and is on target.
    const qint64 millionths = pence::rounded(delta * 1'000'000);
    if (millionths == 0 || std::abs(millionths) < 2'000)
        return FeeDeltaTone::onTarget;
    return millionths > 0 ? FeeDeltaTone::over : FeeDeltaTone::under;
}

QString percentText(double fraction) { return money::fixed(fraction * 100, 2) + u'%'; }

QString signedPercentText(double fraction)
{
    const QString text = percentText(fraction);
    return text.startsWith(u'-') ? text : u'+' + text;
}

QString rateSideText(double ratePct, double fixedGbp)
{
    const qint64 fixedPence = pence::fromPounds(fixedGbp);
    if (fixedPence == 0 && pence::rounded(ratePct * 1'000'000) == 0)
        return QStringLiteral("—");
    if (fixedPence == 0)
        return percentText(ratePct);
    // A zero rate with a fixed part still shows its percentage, as in "0.00% + £0.20".
    return percentText(ratePct) + QStringLiteral(" + ") + money::total(fixedPence);
}

FeeTotals feeTotals(const QList<MethodStats>& methods)
{
    FeeTotals totals;
    for (const MethodStats& method : methods) {
        totals.netSalesPence += pence::fromPounds(method.sales - method.refunds);
        totals.feesPence += pence::fromPounds(method.fees);
    }
    // Without net sales the rate stays 0, though the fees are still totalled. Fees of 175 on 10000
    // pence give 0.0175.
    if (totals.netSalesPence > 0)
        totals.effectiveRate = double(totals.feesPence) / double(totals.netSalesPence);
    return totals;
}

std::optional<double> feeFieldValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ravelin
