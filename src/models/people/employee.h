#pragma once

#include "models/people/minimum_wage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class EmploymentType { employed, director };
inline constexpr std::array<const char*, 2> kEmploymentTypeNames = {"employed", "director"};

enum class PayFrequency { weekly, fortnightly, monthly };
inline constexpr std::array<const char*, 3> kPayFrequencyNames = {"weekly", "fortnightly", "monthly"};

// How an employee's pay is set; derived, never stored.
enum class PayBasis { hourly, salaried, unspecified };

// As the tax authority's payment submission records it.
enum class Gender { male, female };
inline constexpr std::array<const char*, 2> kGenderNames = {"M", "F"};

// The calendar day of an optional day held as a date and time.
inline std::optional<QDate> calendarDayOf(const std::optional<QDateTime>& value)
{
    return value ? std::optional<QDate>(value->date()) : std::nullopt;
}

// One of an employee's hourly rates, named for the employee card.
struct HourlyRate {
    QString label;
    double rate = 0;

    bool operator==(const HourlyRate&) const = default;
};

// The minimum-wage check of one of those rates.
struct RateCheck {
    NmwCheck check;
    QString label;

    bool operator==(const RateCheck&) const = default;
};

// One member of staff, shared by time-keeping, the rota, holidays and payroll; stored
// in "employees" at its id. Days are local midnights; money is pounds.
struct Employee {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kNiNumber = QStringLiteral("niNumber");
    static inline const QString kTaxCode = QStringLiteral("taxCode");
    static inline const QString kNiCategory = QStringLiteral("niCategory");
    static inline const QString kPayrollId = QStringLiteral("payrollId");
    static inline const QString kEmploymentType = QStringLiteral("employmentType");
    static inline const QString kStartDate = QStringLiteral("startDate");
    static inline const QString kEndDate = QStringLiteral("endDate");
    static inline const QString kDateOfBirth = QStringLiteral("dateOfBirth");
    static inline const QString kGender = QStringLiteral("gender");
    static inline const QString kIsApprentice = QStringLiteral("isApprentice");
    static inline const QString kPensionPostponed = QStringLiteral("pensionPostponed");
    static inline const QString kPensionOptedOut = QStringLiteral("pensionOptedOut");
    static inline const QString kPensionCeased = QStringLiteral("pensionCeased");
    static inline const QString kPensionActiveMember = QStringLiteral("pensionActiveMember");
    static inline const QString kApprenticeshipStart = QStringLiteral("apprenticeshipStart");
    static inline const QString kContractedDaysPerWeek = QStringLiteral("contractedDaysPerWeek");
    static inline const QString kAnnualSalary = QStringLiteral("annualSalary");
    static inline const QString kHourlyRate = QStringLiteral("hourlyRate");
    static inline const QString kWeekendHourlyRate = QStringLiteral("weekendHourlyRate");
    static inline const QString kOvertimeHourlyRate = QStringLiteral("overtimeHourlyRate");
    static inline const QString kAppUserId = QStringLiteral("appUserId");
    static inline const QString kContractedHoursPerWeek = QStringLiteral("contractedHoursPerWeek");
    static inline const QString kPayFrequency = QStringLiteral("payFrequency");
    static inline const QString kPayDay = QStringLiteral("payDay");
    static inline const QString kBankSortCode = QStringLiteral("bankSortCode");
    static inline const QString kBankAccountNumber = QStringLiteral("bankAccountNumber");
    static inline const QString kBankAccountName = QStringLiteral("bankAccountName");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kIsActive = QStringLiteral("isActive");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    static inline const QString kDefaultNiCategory = QStringLiteral("A");

    QString id;
    QString name;
    std::optional<QString> niNumber;
    std::optional<QString> taxCode;
    QString niCategory = kDefaultNiCategory;
    // The employer's payroll id for the person.
    std::optional<QString> payrollId;
    EmploymentType employmentType = EmploymentType::employed;
    QDateTime startDate;
    // The last day of employment.
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> dateOfBirth;
    std::optional<Gender> gender;
    bool isApprentice = false;
    // The four pension flags override the automatic workplace-pension assessment.
    bool pensionPostponed = false;
    bool pensionOptedOut = false;
    bool pensionCeased = false;
    bool pensionActiveMember = false;
    std::optional<QDateTime> apprenticeshipStart;
    std::optional<double> contractedDaysPerWeek;
    // Pounds a year.
    std::optional<double> annualSalary;
    // Pounds an hour: on weekdays, on Saturdays and Sundays, and for overtime (in place
    // of the overtime multiplier).
    std::optional<double> hourlyRate;
    std::optional<double> weekendHourlyRate;
    std::optional<double> overtimeHourlyRate;
    // The staff user who is this person at the till.
    std::optional<QString> appUserId;
    std::optional<double> contractedHoursPerWeek;
    PayFrequency payFrequency = PayFrequency::monthly;
    // The day of the month pay is made on.
    std::optional<int> payDay;
    std::optional<QString> bankSortCode;
    std::optional<QString> bankAccountNumber;
    std::optional<QString> bankAccountName;
    std::optional<QString> notes;
    // False once the person has left.
    bool isActive = true;
    QDateTime lastUpdated;

    bool operator==(const Employee&) const = default;

    // Hourly with a weekday rate above 0, else salaried with any annual salary.
    PayBasis payBasis() const;
    // The weekday, weekend and overtime rates that are set and above 0, in that order.
    QList<HourlyRate> allHourlyRates() const;
    // Each of those rates checked against the minimum wage on the date (none for a
    // director): failing checks first, then those without a verdict, then passing ones,
    // each group in the order of the rates.
    QList<RateCheck> nmwChecksForAllRates(const QDate& on) const;

    // Optional keys are left out when unset and the five flags written only when true.
    QVariantMap toMap() const;
    // Missing keys take their defaults; an optional date that does not read is absent.
    // Fails (ravelin::Error) without the id, the name, a readable start date or last
    // update, or when a key holds a value of the wrong kind.
    static Employee fromMap(const QVariantMap& map);
};

} // namespace ravelin
