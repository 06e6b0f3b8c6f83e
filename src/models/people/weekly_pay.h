#pragma once

#include <QDateTime>

#include <optional>

namespace ravelin {

// What one week of recorded hours paid an hourly employee; pounds unrounded.
struct WeeklyPay {
    // The Monday, local midnight.
    QDateTime weekStart;
    double pay = 0;
    double hours = 0;

    bool operator==(const WeeklyPay&) const = default;
};

// One week's pay worked out from its days.
struct WeekPay {
    bool anyOvertime = false;
    double hours = 0;
    double pay = 0;

    bool operator==(const WeekPay&) const = default;
};

// How an employee's holiday is paid; derived, never stored.
enum class HolidayPayBasis { normalWeeklyPay, fiftyTwoWeekAverage, rolledUp, undetermined };

// The average weekly pay of the last paid weeks.
struct HolidayPayAverage {
    double weeklyPay = 0;
    // Paid weeks averaged, 1 to 52.
    int weeks = 0;
    // The average hours of those weeks; none when they hold no hours.
    std::optional<double> weeklyHours;

    bool operator==(const HolidayPayAverage&) const = default;
};

// What a week of holiday is worth to one employee.
struct HolidayPayInfo {
    HolidayPayBasis basis = HolidayPayBasis::undetermined;
    std::optional<double> weeklyPay;
    // Only for the 52-week basis.
    std::optional<HolidayPayAverage> average;

    bool operator==(const HolidayPayInfo&) const = default;
};

} // namespace ravelin
