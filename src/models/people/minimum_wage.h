#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

// The National Minimum Wage bands, in this order; never stored.
enum class NmwBand { age21Plus, age18to20, under18, apprentice };

// The hourly minimum of every band from one date on.
struct NmwRateTable {
    QDate effectiveFrom;
    // Pounds an hour, by band.
    std::array<double, 4> rates{};

    double rateFor(NmwBand band) const { return rates[static_cast<std::size_t>(band)]; }
};

// The built-in tables, in ascending date order.
extern const std::array<NmwRateTable, 2> kNmwRateTables;

// The outcome of checking one hourly rate against its band's minimum.
struct NmwCheck {
    NmwBand band = NmwBand::age21Plus;
    // The band's rate on the check date, pounds an hour.
    double minimumRate = 0;
    // The rate checked; none when there was no rate to check.
    std::optional<double> hourlyRate;
    // True: at or above the minimum; false: below it; none: no verdict.
    std::optional<bool> meetsMinimum;
    // Why there is no verdict.
    std::optional<QString> reason;

    bool operator==(const NmwCheck&) const = default;
};

inline const QString kNmwNoDateOfBirth = QStringLiteral("No date of birth recorded, so the age band is unknown");
inline const QString kNmwNoHourlyRate = QStringLiteral("No hourly rate recorded");

// Whole years of age on the date: a birthday counts as reached on the day itself, and a
// 29 February birthday on 1 March in other years.
int ageOn(const QDate& dateOfBirth, const QDate& date);
// The band of a person of that age on the date: an apprentice under 19, or of 19 or over
// in the first year of the apprenticeship, is banded as an apprentice; anyone else by age.
NmwBand bandFor(int age, const std::optional<QDate>& apprenticeshipStart, bool isApprentice, const QDate& date);
// The last table in force on the date; a date before the first table gets the first.
const NmwRateTable& nmwTableFor(const QDate& date);
// Checks the rate on the date. Without a date of birth there is no verdict, and the
// 21-and-over minimum is given for reference; a rate of 0 or less gives no verdict.
NmwCheck checkNmw(double hourlyRate, const std::optional<QDate>& dateOfBirth, const QDate& date, bool isApprentice,
    const std::optional<QDate>& apprenticeshipStart);

} // namespace ravelin
