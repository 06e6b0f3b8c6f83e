/*
 * Checks how an employee is read from and written to a QVariantMap, and how the pay basis and
 * minimum wage results follow from its fields. storedEmployee gives a small map that fromMap
 * accepts, which the cases then extend or spoil, and everyField gives a filled record for the
 * round trip. checkNmw judges one rate by age, apprenticeship and the table for the check date;
 * nmwChecksForAllRates gives such a result for each rate of an employee, failures first. The check
 * dates are passed in, so results do not depend on the day of the run.
 */
#include "models/people/employee.h"
#include "models/people/holiday_pay_method.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kStart(QDate(2024, 9, 2), QTime(0, 0));
// The 250 milliseconds show whether the stored text keeps fractions of a second.
const QDateTime kUpdated(QDate(2026, 1, 10), QTime(14, 30, 15, 250));

// The least a stored employee holds, with the given keys added or replaced.
QVariantMap storedEmployee(const QVariantMap& extra = {})
{
    QVariantMap map{{"id", "e1"}, {"name", "Ann Archer"}, {"startDate", "2024-09-02T00:00:00.000"},
        {"lastUpdated", "2026-01-10T14:30:15.250"}};
    // Extra values replace the defaults under the same key; a key can only be left out by removing
    // it from the result.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Holds values that differ from what fromMap supplies for a missing key, such as M for niCategory,
// weekly pay and isActive false, so a key lost in writing or reading shows as an unequal record. A
// field added to Employee has to be set here too, or the round trip cannot notice its loss.
Employee everyField()
{
    Employee e;
    e.id = "e2";
    e.name = "Bea Baxter";
    e.niNumber = "QQ123456C";
    e.taxCode = "1257L";
    e.niCategory = "M";
    e.payrollId = "P-7";
    e.employmentType = EmploymentType::director;
    e.startDate = kStart;
    e.endDate = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
    e.dateOfBirth = QDateTime(QDate(2005, 6, 15), QTime(0, 0));
    e.gender = Gender::female;
    // A false flag would leave no key in the map, so the flags are true here to have their keys
    // written and read.
    e.isApprentice = true;
    e.pensionPostponed = true;
    e.pensionOptedOut = true;
    e.pensionCeased = true;
    e.pensionActiveMember = true;
    e.apprenticeshipStart = QDateTime(QDate(2025, 9, 1), QTime(0, 0));
    e.contractedDaysPerWeek = 4.5;
    e.annualSalary = 24000;
    e.hourlyRate = 12.71;
    e.weekendHourlyRate = 13.5;
    e.overtimeHourlyRate = 19.07;
    e.appUserId = "u9";
    e.contractedHoursPerWeek = 37.5;
    e.payFrequency = PayFrequency::weekly;
    e.payDay = 25;
    e.bankSortCode = "123456";
    e.bankAccountNumber = "12345678";
    e.bankAccountName = "B BAXTER";
    e.notes = "Keys to the cellar";
    e.isActive = false;
    e.lastUpdated = kUpdated;
    return e;
}

TEST(EmployeeRecord, StoredFormRoundTripsAndTakesItsDefaults)
{
    const Employee full = everyField();
    EXPECT_EQ(Employee::fromMap(full.toMap()), full);
    EXPECT_EQ(full.toMap().value("gender"), "F");
    // A day is stored as local midnight, with milliseconds and no zone, the same form that
    // storedEmployee uses.
    EXPECT_EQ(full.toMap().value("dateOfBirth"), "2005-06-15T00:00:00.000");

    const struct {
        const char* name;
        QVariantMap extra;
        QString niCategory;
        EmploymentType type;
        PayFrequency frequency;
        bool active;
    } cases[] = {
        {"nothing but the required keys", {}, "A", EmploymentType::employed, PayFrequency::monthly, true},
        {"names that match no value", {{"payFrequency", "fourWeekly"}, {"employmentType", "contractor"}}, "A",
            EmploymentType::employed, PayFrequency::monthly, true},
        {"stored values", {{"niCategory", "C"}, {"employmentType", "director"}, {"payFrequency", "fortnightly"},
                              {"isActive", false}},
            "C", EmploymentType::director, PayFrequency::fortnightly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name that matches no value falls back to the default for a missing key and does not
        // make the record unreadable: fourWeekly reads as monthly.
        const Employee read = Employee::fromMap(storedEmployee(c.extra));
        EXPECT_EQ(read.niCategory, c.niCategory);
        EXPECT_EQ(read.employmentType, c.type);
        EXPECT_EQ(read.payFrequency, c.frequency);
        EXPECT_EQ(read.isActive, c.active);
        EXPECT_EQ(read.startDate, kStart);
        EXPECT_EQ(read.lastUpdated, kUpdated);
    }

    // False flags and unset optional fields are not written; the always-written keys are.
    Employee plain = Employee::fromMap(storedEmployee());
    // keys() returns a QVariantMap's keys in sorted order, so the expected list is alphabetical.
    // Comparing the whole list catches an extra key as well as a missing one.
    EXPECT_EQ(plain.toMap().keys(), (QStringList{"employmentType", "id", "isActive", "lastUpdated", "name",
                                         "niCategory", "payFrequency", "startDate"}));
    EXPECT_FALSE(plain.isApprentice || plain.pensionPostponed || plain.pensionOptedOut || plain.pensionCeased
        || plain.pensionActiveMember);
    EXPECT_EQ(plain.gender, std::nullopt);

    // Optional days that do not read are absent; a pay day is cut to a whole number; a
    // gender other than M or F is none.
    const Employee odd = Employee::fromMap(storedEmployee({{"endDate", "when she leaves"}, {"dateOfBirth", ""},
        {"apprenticeshipStart", "2025-13-01"}, {"payDay", 25.9}, {"gender", "X"}, {"hourlyRate", qint64(12)}}));
    // The field is optional, so text that is no date reads as unset. The same kind of text in
    // startDate makes fromMap throw.
    EXPECT_EQ(odd.endDate, std::nullopt);
    EXPECT_EQ(odd.dateOfBirth, std::nullopt);
    // The text has the shape of a date, but there is no month 13, so it counts as unreadable too.
    EXPECT_EQ(odd.apprenticeshipStart, std::nullopt);
    EXPECT_EQ(odd.payDay, 25);
    EXPECT_EQ(odd.gender, std::nullopt);
    // A rate held as an integer is accepted and widened; a rate held as text is an error.
    EXPECT_EQ(odd.hourlyRate, 12.0);
}

TEST(EmployeeRecord, ADocumentMissingWhatItNeedsOrHoldingTheWrongKindCannotBeRead)
{
    const struct {
        const char* name;
        QString key;
        QVariant value; // none: the key removed
    } cases[] = {
        {"no id", "id", {}},
        {"no name", "name", {}},
        {"no start date", "startDate", {}},
        {"a start date that is no date", "startDate", "2 September"},
        {"no last update", "lastUpdated", {}},
        {"a name as a number", "name", qint64(7)},
        {"a rate as text", "hourlyRate", "12.71"},
        {"a flag as text", "isApprentice", "true"},
        {"active as a number", "isActive", qint64(1)},
        {"a date of birth as a number", "dateOfBirth", qint64(20050615)},
        {"a pay day as text", "payDay", "25th"},
        {"a category as a flag", "niCategory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap map = storedEmployee();
        // An invalid QVariant, the default, asks for the key to be removed; a valid one replaces
        // the stored value.
        if (c.value.isValid())
            map.insert(c.key, c.value);
        else
            map.remove(c.key);
        // The wrong kind is an error even in an optional field: a dateOfBirth held as a number
        // throws, although unreadable text there is merely taken as unset. Kinds are not
        // converted, so neither the text "true" nor the number 1 will do for a flag.
        EXPECT_THROW(Employee::fromMap(map), Error);
    }
}

TEST(EmployeePay, TheBasisAndTheRatesComeFromWhatIsSet)
{
    Employee e = Employee::fromMap(storedEmployee());
    EXPECT_EQ(e.payBasis(), PayBasis::unspecified);
    // A salary counts once it is set, even at 0, unlike the hourly rate below.
    e.annualSalary = 0;
    EXPECT_EQ(e.payBasis(), PayBasis::salaried);
    e.hourlyRate = 0;
    EXPECT_EQ(e.payBasis(), PayBasis::salaried) << "a weekday rate of 0 is no hourly pay";
    // A weekday rate above 0 takes precedence over the salary, which is still set at this point.
    e.hourlyRate = 12.71;
    EXPECT_EQ(e.payBasis(), PayBasis::hourly);
    e.overtimeHourlyRate = 19.0;
    e.weekendHourlyRate = 0;
    // The weekend rate of 0 is left out of the list, just as a weekday rate of 0 does not count as
    // hourly pay.
    EXPECT_EQ(e.allHourlyRates(), (QList<HourlyRate>{{"Weekday rate", 12.71}, {"Overtime rate", 19.0}}));
}

TEST(MinimumWage, AgesBandsAndTablesOfTheCheckDate)
{
    // Someone born on 29 February turns a year older on 1 March when the year has no such day:
    // still 20 on 28 February 2025 and 21 the day after. In a leap year the birthday is the 29th
    // itself.
    EXPECT_EQ(ageOn(QDate(2004, 2, 29), QDate(2025, 2, 28)), 20);
    EXPECT_EQ(ageOn(QDate(2004, 2, 29), QDate(2025, 3, 1)), 21);
    EXPECT_EQ(ageOn(QDate(2004, 2, 29), QDate(2024, 2, 29)), 20);

    const std::optional<QDate> none;
    const struct {
        const char* name;
        // The comparison allows for a tiny shortfall: 12.20991 is 0.00009 under 12.21 and passes,
        // while 12.20 is a full penny under and fails. A rate of 0 counts as no rate.
        double rate;
        std::optional<QDate> born;
        // The check date decides both the age and the rate table. The minimum of 12.21 holds up to
        // 31 March 2026 and becomes 12.71 the next day; a date before the first table still gets
        // 12.21.
        QDate on;
        bool apprentice;
        // The apprentice band applies under 19 or within a year of the start. A start on 1
        // September 2025 covers 31 August 2026 but not the day after, and one on 29 February 2024
        // runs out on 1 March 2025. An apprentice of 19 with no start date gets the band for the
        // age.
        std::optional<QDate> started;
        // In order: the band, its minimum, the rate checked, the verdict and the reason for having
        // none. Without a date of birth or a rate the verdict is unset, not false, yet the band
        // and minimum are still filled in.
        NmwCheck expected;
    } cases[] = {
        {"the day before the 21st birthday", 11.0, QDate(2005, 6, 15), QDate(2026, 6, 14), false, none,
            {NmwBand::age18to20, 10.85, 11.0, true, std::nullopt}},
        {"the 21st birthday", 11.0, QDate(2005, 6, 15), QDate(2026, 6, 15), false, none,
            {NmwBand::age21Plus, 12.71, 11.0, false, std::nullopt}},
        {"an apprentice of 22 in the first year", 8.0, QDate(2004, 5, 1), QDate(2026, 8, 31), true, QDate(2025, 9, 1),
            {NmwBand::apprentice, 8.00, 8.0, true, std::nullopt}},
        {"the same apprentice a year on", 8.0, QDate(2004, 5, 1), QDate(2026, 9, 1), true, QDate(2025, 9, 1),
            {NmwBand::age21Plus, 12.71, 8.0, false, std::nullopt}},
        {"an apprentice of 19 without a start", 8.0, QDate(2006, 1, 1), QDate(2025, 6, 1), true, none,
            {NmwBand::age18to20, 10.00, 8.0, false, std::nullopt}},
        {"an apprentice under 19", 7.55, QDate(2008, 1, 1), QDate(2025, 6, 1), true, none,
            {NmwBand::apprentice, 7.55, 7.55, true, std::nullopt}},
        {"a start on 29 February, the day before its anniversary", 7.0, QDate(2000, 1, 1), QDate(2025, 2, 28), true,
            QDate(2024, 2, 29), {NmwBand::apprentice, 7.55, 7.0, false, std::nullopt}},
        {"the same start on 1 March", 7.0, QDate(2000, 1, 1), QDate(2025, 3, 1), true, QDate(2024, 2, 29),
            {NmwBand::age21Plus, 12.21, 7.0, false, std::nullopt}},
        {"under 18", 7.55, QDate(2009, 1, 1), QDate(2025, 6, 1), false, none,
            {NmwBand::under18, 7.55, 7.55, true, std::nullopt}},
        {"31 March 2026 keeps the 2025 rates", 12.21, QDate(1990, 1, 1), QDate(2026, 3, 31), false, none,
            {NmwBand::age21Plus, 12.21, 12.21, true, std::nullopt}},
        {"1 April 2026 takes the 2026 rates", 12.21, QDate(1990, 1, 1), QDate(2026, 4, 1), false, none,
            {NmwBand::age21Plus, 12.71, 12.21, false, std::nullopt}},
        {"before the first table", 12.21, QDate(1990, 1, 1), QDate(2024, 12, 1), false, none,
            {NmwBand::age21Plus, 12.21, 12.21, true, std::nullopt}},
        {"exactly the minimum", 12.21, QDate(1995, 1, 1), QDate(2025, 5, 1), false, none,
            {NmwBand::age21Plus, 12.21, 12.21, true, std::nullopt}},
        {"a penny under it", 12.20, QDate(1995, 1, 1), QDate(2025, 5, 1), false, none,
            {NmwBand::age21Plus, 12.21, 12.20, false, std::nullopt}},
        {"under a hundredth of a penny short", 12.20991, QDate(1995, 1, 1), QDate(2025, 5, 1), false, none,
            {NmwBand::age21Plus, 12.21, 12.20991, true, std::nullopt}},
        {"no date of birth", 9.0, none, QDate(2025, 5, 1), false, none,
            {NmwBand::age21Plus, 12.21, 9.0, std::nullopt, kNmwNoDateOfBirth}},
        {"no rate", 0, QDate(1995, 1, 1), QDate(2025, 5, 1), false, none,
            {NmwBand::age21Plus, 12.21, std::nullopt, std::nullopt, kNmwNoHourlyRate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkNmw(c.rate, c.born, c.on, c.apprentice, c.started), c.expected);
    }
    // Dates beyond the last table keep using it. Comparing addresses shows that the table itself
    // is returned by reference and not a copy.
    EXPECT_EQ(&nmwTableFor(QDate(2030, 1, 1)), &kNmwRateTables.back());
}

TEST(MinimumWage, AnEmployeesRatesAreCheckedFailingFirstAndADirectorsNot)
{
    Employee e = Employee::fromMap(storedEmployee({{"dateOfBirth", "1996-01-01T00:00:00.000"}}));
    e.hourlyRate = 12.71;
    e.weekendHourlyRate = 12.00;
    e.overtimeHourlyRate = 19.0;
    // Aged 30 on this date, the employee needs 12.71. The weekday rate meets it exactly and
    // overtime is above it, but the weekend rate of 12.00 falls short and so moves to the front.
    const QList<RateCheck> checks = e.nmwChecksForAllRates(QDate(2026, 5, 1));
    // ASSERT ends the test here if the count is wrong, before the indexing below could run past
    // the end of the list.
    ASSERT_EQ(checks.size(), 3);
    EXPECT_EQ(checks[0].label, "Weekend rate");
    // The verdict is optional, so it is compared with false; a plain truth test would only ask
    // whether there is a verdict.
    EXPECT_EQ(checks[0].check.meetsMinimum, false);
    EXPECT_EQ(checks[1].label, "Weekday rate");
    EXPECT_EQ(checks[2].label, "Overtime rate");

    // Without a date of birth no check has a verdict; they keep the rates' order.
    e.dateOfBirth.reset();
    const QList<RateCheck> unknown = e.nmwChecksForAllRates(QDate(2026, 5, 1));
    ASSERT_EQ(unknown.size(), 3);
    EXPECT_EQ(unknown[0].label, "Weekday rate");
    EXPECT_EQ(unknown[1].check.reason, kNmwNoDateOfBirth);

    e.employmentType = EmploymentType::director;
    // All three rates are still set, so the empty list comes from the director type alone.
    EXPECT_TRUE(e.nmwChecksForAllRates(QDate(2026, 5, 1)).isEmpty());
}

TEST(HolidayPayMethod, RolledUpPayIsLawfulFromApril2024)
{
    // The two dates pin the boundary: the change takes effect on 1 April itself, not the day
    // after.
    EXPECT_FALSE(rolledUpPermitted(QDate(2024, 3, 31)));
    EXPECT_TRUE(rolledUpPermitted(QDate(2024, 4, 1)));
}

} // namespace
