#pragma once

#include <QtGlobal>

namespace ravelin {

// The VAT contained in a gross amount at the rate (a fraction, 0.2 for 20 %): the gross
// without its sign / (1 + rate) × rate, in whole pence, half a penny rounded up. No VAT
// for a rate of 0 or below.
qint64 vatEstimatePence(qint64 grossPence, double rate);

} // namespace ravelin
