#pragma once

#include "utils/sales/sales_comparison.h"

#include <QString>

#include <optional>

// What the comparison chart says in words.
namespace ravelin {

// The change as a percentage without its sign, one decimal ("12.3%"); the chart's
// arrow and colour carry the direction. None without a change figure.
std::optional<QString> comparisonChangeText(const SalesComparison& comparison);
// In place of a change: "no comparison" when last year records no day, "—" when its
// recorded total is 0 or less; empty when there is a change.
QString comparisonNoChangeText(const SalesComparison& comparison);
// "15 days vs the same 15 days last year (£1,000)", or
// "15 days · nothing recorded for the same period last year".
QString comparisonDaysLine(const SalesComparison& comparison);
// The note on a partly recorded last year; empty when it is not partial.
QString comparisonPartialNote(const SalesComparison& comparison);
// A bar pair's tooltip: its label, this year, last year (or "no data") and the difference.
QString comparisonBucketTip(const ComparisonBucket& bucket);

} // namespace ravelin
