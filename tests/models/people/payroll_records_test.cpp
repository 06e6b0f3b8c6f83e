/*
 * Checks that payroll entries, runs and settings survive being written to a QVariantMap and read
 * back, and that money is added up in whole pence. Entries are built by reading a small stored map
 * and then setting figures on the result, so the reading code is exercised even where a test is
 * about totals. A run holds its entries and sums over them, and it can also carry a submission and
 * an export time. Reading is strict about required fields and wrong types, where it throws Error,
 * but the settings fall back to defaults for several unusable values.
 */
#include "models/people/payroll_config.h"
#include "models/people/payroll_run.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QVariantMap storedEntry(const QVariantMap& extra = {})
{
    // Holds just the identity fields and the gross, so each deduction read from it starts at its
    // default. A key in extra replaces the one here, because insert overwrites an existing key.
    QVariantMap map{{"id", "x1"}, {"employeeId", "e1"}, {"employeeName", "Ann Archer"}, {"grossPay", 2000.0}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantMap storedRun(const QVariantMap& extra = {})
{
    // There is no entries key, and the run tests rely on that reading as an empty list rather than
    // as a failure.
    QVariantMap map{{"id", "r1"}, {"periodStart", "2025-05-01T00:00:00.000"}, {"periodEnd", "2025-05-31T00:00:00.000"},
        {"paymentDate", "2025-05-30T00:00:00.000"}, {"createdAt", "2025-05-29T16:00:00.000"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

PayrollEntry paidEntry()
{
    PayrollEntry entry = PayrollEntry::fromMap(storedEntry());
    // These four come off the employee's pay: 190.50 + 76.80 + 10 + 59.20 = 336.50, which leaves
    // 1663.50 of the 2000 gross.
    entry.paye = 190.50;
    entry.employeeNi = 76.80;
    entry.otherDeductions = 10;
    entry.employeePension = 59.20;
    // The employer's costs and the tax relief are set to non-zero values so that net pay would
    // come out wrong if it ever counted them.
    entry.employerNi = 171.35;
    entry.employerPension = 44.40;
    entry.pensionTaxRelief = 14.80;
    return entry;
}

TEST(PayrollEntryRecord, StoredFormRoundTripsAndOlderEntriesCountTheirOwnPeriod)
{
    PayrollEntry full = paidEntry();
    full.holidayPay = 120;
    full.taxCode = "1257L";
    full.niCategory = "A";
    full.periodNumber = 2;
    // The year-to-date figures differ from the entry's own, 4000 against a gross of 2000, so the
    // round trip fails if reading falls back to the period's figures although stored ones exist.
    full.ytdGross = 4000;
    full.ytdTax = 381;
    full.ytdEmployeeNi = 153.6;
    full.ytdEmployerNi = 342.7;
    full.ytdEmployeePension = 118.4;
    EXPECT_EQ(PayrollEntry::fromMap(full.toMap()), full);

    // Every figure is written, the code, category and period only when set.
    const QVariantMap plain = PayrollEntry::fromMap(storedEntry()).toMap();
    EXPECT_EQ(plain.value("paye"), 0.0);
    // The year-to-date gross was missing from the stored map, was filled from the gross on
    // reading, and is written out as a figure of its own from then on.
    EXPECT_EQ(plain.value("ytdGross"), 2000.0);
    EXPECT_FALSE(plain.contains("taxCode") || plain.contains("niCategory") || plain.contains("periodNumber"));

    const PayrollEntry older = PayrollEntry::fromMap(
        storedEntry({{"paye", 190.5}, {"employeeNi", 76.8}, {"employerNi", 171.35}, {"employeePension", 59.2},
            {"periodNumber", 3.9}}));
    EXPECT_EQ(older.ytdGross, 2000.0);
    EXPECT_EQ(older.ytdTax, 190.5);
    EXPECT_EQ(older.ytdEmployeeNi, 76.8);
    EXPECT_EQ(older.ytdEmployerNi, 171.35);
    EXPECT_EQ(older.ytdEmployeePension, 59.2);
    // A fractional period number is cut down, not rounded: 3.9 gives 3.
    EXPECT_EQ(older.periodNumber, 3);

    // An empty QVariant here means the key is taken out, while any other value replaces the stored
    // one. Gross and employee id are required, and neither a figure held as text nor a code held
    // as a number is converted.
    for (const auto& [key, value] : std::initializer_list<std::pair<QString, QVariant>>{
             {"grossPay", {}}, {"employeeId", {}}, {"paye", "190.50"}, {"taxCode", qint64(1257)}}) {
        SCOPED_TRACE(key.toStdString());
        QVariantMap map = storedEntry();
        if (value.isValid())
            map.insert(key, value);
        else
            map.remove(key);
        EXPECT_THROW(PayrollEntry::fromMap(map), Error);
    }
}

TEST(PayrollEntryRecord, NetPayIsTheGrossLessTheEmployeesDeductionsInWholePence)
{
    EXPECT_EQ(paidEntry().netPay(), 166350);
    // In binary doubles 0.3 - 0.1 - 0.1 falls just below 0.1, so cutting the result to pence would
    // give 9. Converting first gives 30 - 10 - 10 = 10.
    PayrollEntry thirds = PayrollEntry::fromMap(storedEntry({{"grossPay", 0.3}}));
    thirds.paye = 0.1;
    thirds.employeeNi = 0.1;
    EXPECT_EQ(thirds.netPay(), 10) << "each figure in whole pence, however its pounds fall in binary";

    // The braces hold the year-to-date gross, tax, employee NI, employer NI and employee pension
    // in that order. They are plain numbers, so a swapped pair would still compile. The period's
    // own pay and deductions are left as they were.
    const PayrollEntry filed = paidEntry().copyWith("M", 4, std::nullopt, {8000, 762, 307.2, 685.4, 236.8});
    EXPECT_EQ(filed.niCategory, "M");
    EXPECT_EQ(filed.taxCode, std::nullopt) << "a code not given keeps the entry's own";
    EXPECT_EQ(filed.periodNumber, 4);
    EXPECT_EQ(filed.ytdEmployerNi, 685.4);
    EXPECT_EQ(filed.paye, 190.50);
    EXPECT_EQ(filed.netPay(), 166350);
}

TEST(PayrollRunRecord, StoredFormRoundTripsAndTotalsSumWholePence)
{
    PayrollRun run = PayrollRun::fromMap(storedRun());
    EXPECT_TRUE(run.entries.isEmpty());
    EXPECT_EQ(run.totalGross(), 0);
    EXPECT_EQ(run.totalNet(), 0);
    EXPECT_FALSE(run.toMap().contains("notes"));

    PayrollEntry second = PayrollEntry::fromMap(storedEntry({{"id", "x2"}, {"grossPay", 0.1}}));
    second.employerNi = 0.2;
    run.entries = {paidEntry(), second};
    run.notes = "May";
    // Both entries had deductions set after reading, so their year-to-date figures are still 0
    // beside them. The round trip therefore also needs a stored 0 to be kept as 0, not taken for a
    // missing figure and replaced by the period's own.
    EXPECT_EQ(PayrollRun::fromMap(run.toMap()), run);
    EXPECT_EQ(run.totalGross(), 200010);
    EXPECT_EQ(run.totalPaye(), 19050);
    EXPECT_EQ(run.totalEmployeeNi(), 7680);
    EXPECT_EQ(run.totalEmployerNi(), 17155);
    // The second entry has no employee deductions, so it adds its 10 pence in full: 166350 + 10.
    // Its employer NI of 20 pence does not reduce it.
    EXPECT_EQ(run.totalNet(), 166360);

    // A note that is set but empty is left out of the map like a missing one, so it reads back as
    // unset. That is why the note is reset before the next round trip.
    run.notes = QString();
    EXPECT_FALSE(run.toMap().contains("notes"));
    EXPECT_FALSE(run.toMap().contains("submission"));
    EXPECT_FALSE(run.toMap().contains("bacsExportedAt"));

    // The submission and the export time, written only once set.
    run.notes.reset();
    RunSubmission sent;
    sent.state = RunSubmission::State::answered;
    sent.outcome = RunSubmission::Outcome::accepted;
    sent.transactionId = "0123ABCD";
    sent.correlationId = "C0FFEE";
    sent.responseEndPoint = "https://engine.example/poll";
    sent.message = "Thank you for your submission";
    sent.device = "till-1";
    sent.at = QDateTime(QDate(2025, 5, 30), QTime(10, 5));
    run.submission = sent;
    run.bacsExportedAt = QDateTime(QDate(2025, 5, 29), QTime(17, 0));
    EXPECT_EQ(PayrollRun::fromMap(run.toMap()), run);
    EXPECT_TRUE(run.submission->isAccepted());
    // The five blanks are the outcome, the two ids, the end point and the message, none of which
    // is known while sending. QVariantMap sorts its keys, hence the alphabetical list expected
    // below.
    run.submission = RunSubmission{RunSubmission::State::sending, {}, {}, {}, {}, {}, "till-2", sent.at};
    EXPECT_EQ(run.submission->toMap().keys(), (QStringList{"at", "device", "state"}));
    EXPECT_EQ(PayrollRun::fromMap(run.toMap()), run);

    // As with entries, an empty QVariant removes the key. A bad element inside the list fails the
    // whole run: the map with just an id lacks the employee and gross that an entry requires.
    for (const auto& [key, value] : std::initializer_list<std::pair<QString, QVariant>>{{"paymentDate", {}},
             {"createdAt", "last Tuesday"}, {"entries", "none"}, {"entries", QVariantList{"x1"}},
             {"entries", QVariantList{QVariantMap{{"id", "x1"}}}}, {"bacsExportedAt", "soon"},
             {"submission", QVariantMap{{"state", "posted"}, {"device", "till-1"}, {"at", "2025-05-30T10:00:00.000"}}},
             {"submission", QVariantMap{{"state", "sent"}, {"at", "2025-05-30T10:00:00.000"}}}}) {
        SCOPED_TRACE(key.toStdString());
        QVariantMap map = storedRun();
        if (value.isValid())
            map.insert(key, value);
        else
            map.remove(key);
        EXPECT_THROW(PayrollRun::fromMap(map), Error);
    }
}

TEST(PayrollConfigRecord, StoredFormRoundTripsAndTakesItsDefaults)
{
    const PayrollConfig defaults;
    EXPECT_EQ(PayrollConfig::fromMap({}), defaults);
    EXPECT_TRUE(defaults.useRtiTestEnvironment);
    EXPECT_EQ(defaults.overtime, (OvertimeRule{40, 1.5, false}));
    EXPECT_EQ(defaults.holidayPayMethod, HolidayPayMethod::fiftyTwoWeekAverage);
    EXPECT_EQ(defaults.holidayYearStartMonth, 4);
    EXPECT_EQ(defaults.toMap().keys(),
        (QStringList{"holidayPayMethod", "holidayYearStartMonth", "overtime", "useRtiTestEnvironment"}));

    PayrollConfig full;
    full.payeReference = "123/AB456";
    full.accountsOfficeRef = "123PA00045678";
    full.employerName = "Kestrel Spirits Ltd";
    full.employerSortCode = "112233";
    full.employerAccountNumber = "87654321";
    full.employerAccountName = "KESTREL SPIRITS";
    full.bacsServiceUserNumber = "123456";
    full.useRtiTestEnvironment = false;
    full.overtime = {45, 2, true};
    full.holidayPayMethod = HolidayPayMethod::rolledUp;
    full.holidayYearStartMonth = 1;
    EXPECT_EQ(PayrollConfig::fromMap(full.toMap()), full);
    EXPECT_TRUE(full.isBacsConfigured());
    EXPECT_TRUE(full.isRtiConfigured());

    // An empty overtime in a row stands for the default rule of 40 hours at 1.5, not enabled. The
    // month is cut to a whole number and held within 1 to 12, so 0 becomes 1, 15 becomes 12 and
    // 4.7 becomes 4. A partial overtime map keeps what it has and takes defaults for the rest.
    const struct {
        const char* name;
        QVariantMap stored;
        int month;
        OvertimeRule overtime;
        HolidayPayMethod method;
    } cases[] = {
        {"month 0", {{"holidayYearStartMonth", qint64(0)}}, 1, {}, HolidayPayMethod::fiftyTwoWeekAverage},
        {"month 15", {{"holidayYearStartMonth", qint64(15)}}, 12, {}, HolidayPayMethod::fiftyTwoWeekAverage},
        {"month 4.7", {{"holidayYearStartMonth", 4.7}}, 4, {}, HolidayPayMethod::fiftyTwoWeekAverage},
        {"an overtime without a multiplier", {{"overtime", QVariantMap{{"weeklyThresholdHours", qint64(38)}}}}, 4,
            {38, 1.5, false}, HolidayPayMethod::fiftyTwoWeekAverage},
        {"an overtime that is no map", {{"overtime", "1.5"}}, 4, {}, HolidayPayMethod::fiftyTwoWeekAverage},
        {"a method that matches no value", {{"holidayPayMethod", "accrued"}}, 4, {},
            HolidayPayMethod::fiftyTwoWeekAverage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PayrollConfig read = PayrollConfig::fromMap(c.stored);
        EXPECT_EQ(read.holidayYearStartMonth, c.month);
        EXPECT_EQ(read.overtime, c.overtime);
        EXPECT_EQ(read.holidayPayMethod, c.method);
        EXPECT_TRUE(read.useRtiTestEnvironment);
    }

    PayrollConfig half;
    half.employerSortCode = "112233";
    // An account number that is set but empty does not count as configured.
    half.employerAccountNumber = "";
    half.payeReference = "123/AB456";
    EXPECT_FALSE(half.isBacsConfigured());
    EXPECT_FALSE(half.isRtiConfigured());
    // Wrong types in these places throw instead of taking a default. An overtime that is no map at
    // all is replaced by the default rule, but a map with a text in its enabled field is refused.
    EXPECT_THROW(PayrollConfig::fromMap({{"payeReference", qint64(123)}}), Error);
    EXPECT_THROW(PayrollConfig::fromMap({{"overtime", QVariantMap{{"enabled", "yes"}}}}), Error);
}

} // namespace
