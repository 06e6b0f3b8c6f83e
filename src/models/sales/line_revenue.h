#pragma once

#include "models/online_store/shopify_order.h"
#include "utils/vat_breakdown.h"

#include <QtGlobal>

// What one order line brings in, as the sales report and the channel history both count
// it, so that their gross profits agree to the penny.
namespace ravelin {

// The unit price a line was sold at, in pence: the order's own, else the variant's
// current price, else 0.
qint64 soldUnitPence(const OrderLineItem& line);
// The line's sold value less its discount, in pence (negative for a free line with a
// discount).
qint64 lineRevenuePence(const OrderLineItem& line);

// A line's revenue (lineRevenuePence) without its VAT, to the penny: sums of lines add
// these, never take the VAT off their total. The orders carry no rate of their own:
// every sale of the shop is at the standard rate. Inline, so that the thousands of
// lines of a report divide by a constant.
constexpr qint64 lineRevenueExVatPence(qint64 lineRevenue)
{
    return VatBreakdown::ofGross(lineRevenue, VatRate::standard()).netPence;
}

} // namespace ravelin
