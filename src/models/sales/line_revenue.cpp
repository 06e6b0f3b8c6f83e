/*
 * Works in whole pence throughout; the discount comes off once per line, after the unit price is
 * multiplied by quantity.
 */
#include "models/sales/line_revenue.h"

#include "utils/pence.h"

namespace ravelin {

qint64 soldUnitPence(const OrderLineItem& line)
{
    return penceOf(line.soldUnitPrice ? line.soldUnitPrice : line.price);
}

qint64 lineRevenuePence(const OrderLineItem& line)
{
    return pence::add(pence::times(soldUnitPence(line), line.quantity), -pence::fromPounds(line.discountAllocated));
}

} // namespace ravelin
