#pragma once

#include <QtGlobal>

#include <optional>

namespace ravelin {

// The quantity to buy to bring the stock up to the target: the shortfall in bottles
// (at most 9999), or in cases of the pack size (below 1 counts as 1), rounded up and
// held to 1..99; notBelowQty when nothing is short.
qint64 reorderSuggestedQty(
    bool byBottle, std::optional<int> packSize, qint64 stock, qint64 target, qint64 notBelowQty = 1);

} // namespace ravelin
