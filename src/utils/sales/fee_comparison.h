#pragma once

#include "models/online_store/shopify_payout.h"
#include "models/sales/payment_rate_config.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The plain mean of a rate's online and in-person percentage parts, as a fraction; the
// fixed parts play no part.
double configuredFeeShare(const PaymentMethodRate& rate);

// How the fee actually charged compares with the configured one.
enum class FeeDeltaTone { onTarget, over, under };
// On target when the difference is 0 or smaller than 0.2 percentage points, else over
// (charged more) or under; worked in millionths so a difference of exactly 0.2 points
// is not on target.
FeeDeltaTone feeDeltaTone(double delta);

// A fraction as a percentage with two decimals: 0.015 is "1.50%".
QString percentText(double fraction);
// The same with "+" before a value of 0 or more.
QString signedPercentText(double fraction);
// One side of a configured rate: "—" when both parts are 0, the percentage alone without
// a fixed part, else "1.50% + £0.20".
QString rateSideText(double ratePct, double fixedGbp);

// The totals over every method, in pence, and fees over net sales (0 without net sales).
struct FeeTotals {
    qint64 netSalesPence = 0;
    qint64 feesPence = 0;
    double effectiveRate = 0;
};
FeeTotals feeTotals(const QList<MethodStats>& methods);

// A typed rate or fixed amount: blank reads as 0; none for text that is no decimal
// number.
std::optional<double> feeFieldValue(const QString& text);

} // namespace ravelin
