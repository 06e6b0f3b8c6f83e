/*
 * Converts employees to and from their stored map, and works out how they are paid and how their
 * hourly rates stand against the minimum wage. nmwChecksForAllRates takes its rates from
 * allHourlyRates, has checkNmw judge each one and sorts the results with checkRank. fromMap is
 * strict about the kind of most values but lenient about unknown names and unreadable optional
 * days. toMap leaves out false marks and absent numbers, so the fallbacks in fromMap have to agree
 * with what it omits.
 */
#include "models/people/employee.h"

#include "models/stored_fields.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// Stores only true. This suits marks that fromMap reads as false when missing, and no others.
void putFlag(QVariantMap& map, const QString& key, bool value)
{
    if (value)
        map.insert(key, true);
}

// Leaves out only an absent value: a rate of 0 is written and stays distinct from no rate.
void putNumber(QVariantMap& map, const QString& key, const std::optional<double>& value)
{
    if (value)
        map.insert(key, *value);
}

// A day stored as text: a value of another kind fails, a text that is no date reads as none.
std::optional<QDateTime> employeeDay(const QVariantMap& map, const QString& key)
{
    // Called for its check of the value's kind as well as for a missing key; optionalDateTime then
    // reads the same text as a date.
    if (!stored::checkedText(map, key))
        return std::nullopt;
    return stored::optionalDateTime(map, key);
}

// A text naming one of the values; a text naming none reads as the fallback.
template <typename E, std::size_t N>
E employeeEnum(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names, E fallback)
{
    const std::optional<QString> name = stored::checkedText(map, key);
    // A missing key gives the fallback too, since there is then no name to look up.
    return name ? stored::enumFromName<E>(*name, names).value_or(fallback) : fallback;
}

std::optional<int> employeeDayOfMonth(const QVariantMap& map, const QString& key)
{
    const std::optional<qint64> value = stored::checkedWhole(map, key);
    if (!value)
        return std::nullopt;
    // Clamps before narrowing, because a bare cast could wrap into a plausible day: 4294967297
    // would become 1, whereas here it becomes 2147483647.
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Failing checks first, then those without a verdict, then passing ones.
int checkRank(const NmwCheck& check)
{
    // The verdict is an optional bool, so its presence is tested before its value. No verdict
    // ranks 1, between a failure at 0 and a pass at 2.
    if (!check.meetsMinimum)
        return 1;
    return *check.meetsMinimum ? 2 : 0;
}

} // namespace

PayBasis Employee::payBasis() const
{
    // A positive hourly rate wins even when a salary is also recorded. With a rate of 0 and a
    // salary of 24000 the employee is salaried. The weekend and overtime rates play no part.
    if (hourlyRate && *hourlyRate > 0)
        return PayBasis::hourly;
    if (annualSalary)
        return PayBasis::salaried;
    return PayBasis::unspecified;
}

QList<HourlyRate> Employee::allHourlyRates() const
{
    QList<HourlyRate> rates;
    const auto add = [&](const char* label, const std::optional<double>& rate) {
        // Skips rates that are absent or not above 0, so the list can be empty: a weekday rate of
        // 12, a weekend rate of 0 and an overtime rate of 18 give two entries.
        if (rate && *rate > 0)
            rates.append({QString::fromLatin1(label), *rate});
    };
    add("Weekday rate", hourlyRate);
    add("Weekend rate", weekendHourlyRate);
    add("Overtime rate", overtimeHourlyRate);
    return rates;
}

QList<RateCheck> Employee::nmwChecksForAllRates(const QDate& on) const
{
    QList<RateCheck> checks;
    // Directors get an empty list, so an empty result does not mean that the employee has no
    // hourly rates.
    if (employmentType == EmploymentType::director)
        return checks;
    for (const HourlyRate& rate : allHourlyRates()) {
        checks.append({checkNmw(rate.rate, calendarDayOf(dateOfBirth), on, isApprentice, calendarDayOf(apprenticeshipStart)),
            rate.label});
    }
    QList<RateCheck> ordered;
    ordered.reserve(checks.size());
    // One pass for each rank keeps the weekday, weekend, overtime order within a rank. If weekday
    // passes, weekend fails and overtime has no verdict, the result is weekend, overtime, weekday.
    // The bound must cover every value checkRank returns, or checks with a higher rank would be
    // dropped.
    for (int rank = 0; rank < 3; ++rank) {
        for (const RateCheck& check : checks) {
            if (checkRank(check.check) == rank)
                ordered.append(check);
        }
    }
    return ordered;
}

QVariantMap Employee::toMap() const
{
    // isActive is written here even when false and must not go through putFlag: fromMap reads a
    // missing key as true, so a leaver would come back as active.
    QVariantMap map{{kId, id}, {kName, name}, {kNiCategory, niCategory},
        {kEmploymentType, stored::enumName(employmentType, kEmploymentTypeNames)},
        {kStartDate, stored::isoText(startDate)}, {kPayFrequency, stored::enumName(payFrequency, kPayFrequencyNames)},
        {kIsActive, isActive}, {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putText(map, kNiNumber, niNumber);
    stored::putText(map, kTaxCode, taxCode);
    stored::putText(map, kPayrollId, payrollId);
    stored::putDateTime(map, kEndDate, endDate);
    stored::putDateTime(map, kDateOfBirth, dateOfBirth);
    if (gender)
        map.insert(kGender, stored::enumName(*gender, kGenderNames));
    putFlag(map, kIsApprentice, isApprentice);
    putFlag(map, kPensionPostponed, pensionPostponed);
    putFlag(map, kPensionOptedOut, pensionOptedOut);
    putFlag(map, kPensionCeased, pensionCeased);
    putFlag(map, kPensionActiveMember, pensionActiveMember);
    stored::putDateTime(map, kApprenticeshipStart, apprenticeshipStart);
    putNumber(map, kContractedDaysPerWeek, contractedDaysPerWeek);
    putNumber(map, kAnnualSalary, annualSalary);
    putNumber(map, kHourlyRate, hourlyRate);
    putNumber(map, kWeekendHourlyRate, weekendHourlyRate);
    putNumber(map, kOvertimeHourlyRate, overtimeHourlyRate);
    stored::putText(map, kAppUserId, appUserId);
    putNumber(map, kContractedHoursPerWeek, contractedHoursPerWeek);
    // Written as a 64-bit whole number, the type employeeDayOfMonth reads before narrowing.
    if (payDay)
        map.insert(kPayDay, qint64(*payDay));
    stored::putText(map, kBankSortCode, bankSortCode);
    stored::putText(map, kBankAccountNumber, bankAccountNumber);
    stored::putText(map, kBankAccountName, bankAccountName);
    stored::putText(map, kNotes, notes);
    return map;
}

Employee Employee::fromMap(const QVariantMap& map)
{
    Employee employee;
    // Id, name, start date and last update go through the required readers and have no fallback
    // here; the other fields are either optional or given a default.
    employee.id = stored::requiredText(map, kId);
    employee.name = stored::requiredText(map, kName);
    employee.niNumber = stored::checkedText(map, kNiNumber);
    employee.taxCode = stored::checkedText(map, kTaxCode);
    employee.niCategory = stored::checkedText(map, kNiCategory).value_or(kDefaultNiCategory);
    employee.payrollId = stored::checkedText(map, kPayrollId);
    employee.employmentType = employeeEnum(map, kEmploymentType, kEmploymentTypeNames, EmploymentType::employed);
    employee.startDate = stored::requiredDateTime(map, kStartDate);
    employee.endDate = employeeDay(map, kEndDate);
    employee.dateOfBirth = employeeDay(map, kDateOfBirth);
    // An unknown name leaves the gender unset, unlike employmentType and payFrequency, which fall
    // back to a fixed value.
    if (const std::optional<QString> gender = stored::checkedText(map, kGender))
        employee.gender = stored::enumFromName<Gender>(*gender, kGenderNames);
    // Each of these marks falls back to false, the counterpart of putFlag leaving false out.
    employee.isApprentice = stored::checkedFlag(map, kIsApprentice).value_or(false);
    employee.pensionPostponed = stored::checkedFlag(map, kPensionPostponed).value_or(false);
    employee.pensionOptedOut = stored::checkedFlag(map, kPensionOptedOut).value_or(false);
    employee.pensionCeased = stored::checkedFlag(map, kPensionCeased).value_or(false);
    employee.pensionActiveMember = stored::checkedFlag(map, kPensionActiveMember).value_or(false);
    employee.apprenticeshipStart = employeeDay(map, kApprenticeshipStart);
    employee.contractedDaysPerWeek = stored::checkedPounds(map, kContractedDaysPerWeek);
    employee.annualSalary = stored::checkedPounds(map, kAnnualSalary);
    employee.hourlyRate = stored::checkedPounds(map, kHourlyRate);
    employee.weekendHourlyRate = stored::checkedPounds(map, kWeekendHourlyRate);
    employee.overtimeHourlyRate = stored::checkedPounds(map, kOvertimeHourlyRate);
    employee.appUserId = stored::checkedText(map, kAppUserId);
    employee.contractedHoursPerWeek = stored::checkedPounds(map, kContractedHoursPerWeek);
    employee.payFrequency = employeeEnum(map, kPayFrequency, kPayFrequencyNames, PayFrequency::monthly);
    employee.payDay = employeeDayOfMonth(map, kPayDay);
    employee.bankSortCode = stored::checkedText(map, kBankSortCode);
    employee.bankAccountNumber = stored::checkedText(map, kBankAccountNumber);
    employee.bankAccountName = stored::checkedText(map, kBankAccountName);
    employee.notes = stored::checkedText(map, kNotes);
    // The one mark that defaults to true, which is why toMap always writes it.
    employee.isActive = stored::checkedFlag(map, kIsActive).value_or(true);
    employee.lastUpdated = stored::requiredDateTime(map, kLastUpdated);
    return employee;
}

} // namespace ravelin
