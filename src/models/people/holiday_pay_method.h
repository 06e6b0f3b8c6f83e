#pragma once

#include <QDate>

#include <array>

namespace ravelin {

// How holiday pay is paid: when the holiday is taken, at the average weekly pay of the
// last 52 paid weeks; or rolled up, added to every pay period.
enum class HolidayPayMethod { fiftyTwoWeekAverage, rolledUp };
inline constexpr std::array<const char*, 2> kHolidayPayMethodNames = {"fiftyTwoWeekAverage", "rolledUp"};

// The first day on which rolled-up holiday pay is lawful.
inline const QDate kRolledUpHolidayPayLegalFrom(2024, 4, 1);

inline bool rolledUpPermitted(const QDate& date) { return date >= kRolledUpHolidayPayLegalFrom; }

} // namespace ravelin
