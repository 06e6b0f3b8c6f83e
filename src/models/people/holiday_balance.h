#pragma once

#include <optional>

namespace ravelin {

// One employee's standing in a holiday year. An employee with no balance worked out is
// shown with the empty one: no entitlement, no accrual, nothing taken or booked.
struct HolidayBalance {
    // Annual entitlement; none without contracted days a week.
    std::optional<double> entitlementDays;
    // Leave accrued from hours worked: only without contracted days a week, and only
    // once the year's hours are known.
    std::optional<double> accruedHours;
    // Approved holiday that has started, and its hours.
    double takenDays = 0;
    double takenHours = 0;
    // Approved holiday that starts after today.
    double bookedDays = 0;

    bool operator==(const HolidayBalance&) const = default;

    // Entitlement less taken and booked; none without an entitlement.
    std::optional<double> daysLeft() const
    {
        return entitlementDays ? std::optional<double>(*entitlementDays - takenDays - bookedDays) : std::nullopt;
    }
    // Accrued less taken hours (booked holiday is not taken off); none without accrual.
    std::optional<double> hoursLeft() const
    {
        return accruedHours ? std::optional<double>(*accruedHours - takenHours) : std::nullopt;
    }
    // More than a thousandth of a day over the entitlement.
    bool isOverdrawn() const
    {
        const std::optional<double> left = daysLeft();
        return left && *left < -0.001;
    }
};

} // namespace ravelin
