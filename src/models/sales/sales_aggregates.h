#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ravelin {

// One sale for the analysis by hour: the order's total, the instant it was created
// (UTC) and whether it came through the online store.
struct HourlySale {
    double amount = 0;
    QDateTime at;
    bool isOnline = false;

    bool operator==(const HourlySale&) const = default;
};

// A unit cost in pounds, flagged when it is estimated rather than known.
struct UnitCost {
    double cost = 0;
    bool estimated = false;
};

// The cost of a unit sold, from its variant (none for a custom line) and its
// undiscounted unit price in pounds; none when no cost is known.
using CostLookup = std::function<std::optional<UnitCost>(const std::optional<QString>& variantId, double unitPrice)>;

} // namespace ravelin
