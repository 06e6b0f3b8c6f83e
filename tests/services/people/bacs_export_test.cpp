// The bank payment files of a pay run, read back by the record tables and as CSV.
#include "services/people/bacs_export_service.h"
#include "support/bacs_file_reader.h"
#include "utils/export_service/csv_text.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;

namespace {

// The id has to equal the employeeId of an entry made by paid(), as that is how a payment finds
// its payee. Passing std::nullopt leaves a bank field unset, which is a different case from a
// value of the wrong length.
Employee payee(const QString& id, const QString& name, std::optional<QString> sortCode, std::optional<QString> account)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.bankSortCode = std::move(sortCode);
    employee.bankAccountNumber = std::move(account);
    return employee;
}

// The whole deduction goes into paye, so net pay is gross less that one figure: 100 with 100
// leaves nothing to pay, and 100 with 150 leaves a negative net.
PayrollEntry paid(const QString& employeeId, const QString& name, double gross, double deductions = 0)
{
    PayrollEntry entry;
    entry.id = employeeId + u"-pay"_s;
    entry.employeeId = employeeId;
    entry.employeeName = name;
    entry.grossPay = gross;
    entry.paye = deductions;
    return entry;
}

// The default date is what the expected texts below are built on: the reference PAYROLL JAN 2026,
// the label date 050126 and the file name payroll_20260105.
PayrollRun runOf(QList<PayrollEntry> entries, const QDate& paid = QDate(2026, 1, 5))
{
    PayrollRun run;
    run.id = u"r1"_s;
    run.paymentDate = QDateTime(paid, QTime(0, 0));
    run.entries = std::move(entries);
    return run;
}

// A complete originator, which tests then spoil one field at a time. The sort code keeps its
// dashes on purpose, since the credit records must carry it as 401122.
PayrollConfig originator(const QString& serviceUser = u"123456"_s)
{
    PayrollConfig config;
    config.bacsServiceUserNumber = serviceUser;
    config.employerSortCode = u"40-11-22"_s;
    config.employerAccountNumber = u"87654321"_s;
    return config;
}

// EXPECT is used because the ASSERT macros need a function returning void. A refused file
// therefore gives an empty list after the failure is noted, and callers must check the size before
// they index a record.
QList<test::BacsRecord> bacsRecords(const PayrollRun& run, const QList<Employee>& staff, const PayrollConfig& config = originator())
{
    const std::optional<BacsExportResult> file = BacsExportService::generateBacsStandard18(run, staff, config);
    EXPECT_TRUE(file.has_value());
    return file ? test::readBacsFile(file->content) : QList<test::BacsRecord>();
}

QList<QStringList> csvRows(const PayrollRun& run, const QList<Employee>& staff)
{
    return csvToRows(BacsExportService::generatePaymentCsv(run, staff).content);
}

TEST(BacsExport, TheFileFollowsTheRecordTablesByteForByte)
{
    // Both amounts are exact in binary, so no rounding enters here: 150 and 25 pence, 175 in
    // total.
    const PayrollRun run = runOf({paid(u"a"_s, u"Ann Lee"_s, 1.50), paid(u"b"_s, u"Bo Chan"_s, 0.25)});
    // One sort code is written with dashes and the other with blanks, and the second account has
    // six digits, so a single file covers the ways bank details are tidied.
    const QList<Employee> staff{payee(u"a"_s, u"Ann Lee"_s, u"12-34-56"_s, u"12345678"_s),
        payee(u"b"_s, u"Bo Chan"_s, u"12 34 56"_s, u"123456"_s)};
    const std::optional<BacsExportResult> file = BacsExportService::generateBacsStandard18(run, staff, originator());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->paymentCount, 2);
    // CR LF stands between records and not after the last one.
    EXPECT_FALSE(file->content.endsWith(u"\r\n"_s));
    const QList<test::BacsRecord> records = test::readBacsFile(file->content);
    QStringList labels;
    QStringList texts;
    for (const test::BacsRecord& record : records) {
        labels << record.label;
        texts << record.text;
    }
    EXPECT_EQ(labels, (QStringList{u"VOL1"_s, u"HDR1"_s, u"HDR2"_s, u"UHL1"_s, u"credit"_s, u"credit"_s, u"EOF1"_s, u"EOF2"_s, u"UTL1"_s}));
    // Joining the texts again must give back the whole content, which proves that the reader
    // dropped nothing and that the field checks below cover the real bytes.
    EXPECT_EQ(texts.join(u"\r\n"_s), file->content) << "records are joined by CR LF alone";

    EXPECT_EQ(records[0].fields[u"serviceUser"_s], u"123456"_s);
    EXPECT_EQ(records[0].fields[u"blanks"_s], QString(63, u' '));
    EXPECT_EQ(records[0].fields[u"end"_s], u"1"_s);
    // Day, month and two-digit year of the payment date, 5 January 2026.
    EXPECT_EQ(records[1].fields[u"date"_s], u"050126"_s);
    EXPECT_EQ(records[1].fields[u"fileId"_s], u"J0100000001"_s);
    EXPECT_EQ(records[1].fields[u"end"_s], u"00000 "_s);
    EXPECT_EQ(records[6].text.mid(5), records[1].text.mid(5)) << "EOF1 repeats HDR1 but for its label";
    EXPECT_EQ(records[3].fields[u"end"_s], u"000001DAILY"_s);

    const test::BacsRecord& ann = records[4];
    EXPECT_EQ(ann.fields[u"sortCode"_s], u"123456"_s);
    EXPECT_EQ(ann.fields[u"code"_s], u"99"_s);
    EXPECT_EQ(ann.fields[u"originSortCode"_s], u"401122"_s);
    EXPECT_EQ(ann.fields[u"originAccount"_s], u"87654321"_s);
    EXPECT_EQ(ann.fields[u"reference"_s], u"PAYROLL JAN 2026  "_s);
    // Pounds become whole pence, filled with zeros to eleven digits: 1.50 is 150.
    EXPECT_EQ(ann.fields[u"amount"_s], u"00000000150"_s);
    EXPECT_EQ(ann.fields[u"name"_s], u"ANN LEE           "_s);
    EXPECT_EQ(records[5].fields[u"sortCode"_s], u"123456"_s) << "blanks and dashes go alike";
    EXPECT_EQ(records[5].fields[u"account"_s], u"00123456"_s) << "a six-digit account gets two zeros";
    EXPECT_EQ(records[8].fields[u"count"_s], u"0000002"_s);
    // The trailer total is the sum of the credits in pence, 150 + 25, in the same eleven-digit
    // width.
    EXPECT_EQ(records[8].fields[u"total"_s], u"00000000175"_s);

    const QList<QStringList> rows = csvRows(run, staff);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].join(u','), u"Sort Code,Account Number,Account Name,Amount,Reference,Payment Date"_s);
    // Row 0 is the header, so the second payee is row 2. The sort code loses its blanks here too,
    // but the name keeps its case and the amount stays in pounds.
    EXPECT_EQ(rows[2], (QStringList{u"123456"_s, u"123456"_s, u"Bo Chan"_s, u"0.25"_s, u"PAYROLL JAN 2026"_s, u"05/01/2026"_s}))
        << "no zeros added in the payment list";
    // Three lines with two separators: the CSV has no closing line break either.
    EXPECT_EQ(BacsExportService::generatePaymentCsv(run, staff).content.count(u"\r\n"_s), 2);
}

TEST(BacsExport, ServiceUserNumbersNamesAndPenceFitTheirFields)
{
    struct Row {
        const char* name;
        QString serviceUser;
        QString expected;
    };
    // The number is fitted to six digits from both sides: a short one is filled on the left, a
    // long one is cut on the right. The volume label and the credit must agree on the result.
    for (const Row& row : {Row{"five digits gain a zero", u"12345"_s, u"012345"_s}, Row{"seven lose the last", u"1234567"_s, u"123456"_s}}) {
        SCOPED_TRACE(row.name);
        const QList<test::BacsRecord> records = bacsRecords(runOf({paid(u"a"_s, u"Ann"_s, 10)}),
            {payee(u"a"_s, u"Ann"_s, u"123456"_s, u"12345678"_s)}, originator(row.serviceUser));
        ASSERT_FALSE(records.isEmpty());
        EXPECT_EQ(records[0].fields[u"serviceUser"_s], row.expected);
        EXPECT_EQ(records[4].fields[u"serviceUser"_s], row.expected);
    }

    Employee longName = payee(u"a"_s, u"x"_s, u"123456"_s, u"12345678"_s);
    // The account name takes the place of the employee's name in both outputs. It holds an accent,
    // quotes, an apostrophe and a length above 18 to exercise each conversion.
    longName.bankAccountName = u"Siobhán \"Bo\" O'Rourke-Fitzgerald"_s;
    const PayrollRun run = runOf({paid(u"a"_s, u"x"_s, 0.125)});
    const QList<test::BacsRecord> records = bacsRecords(run, {longName});
    // Four opening labels, one credit and three closing labels. The assertion also guards the
    // index 4 used next.
    ASSERT_EQ(records.size(), 8);
    // 0.125 is exact in binary, so this is a true tie at 12.5 pence. Rounding half to even would
    // give 12.
    EXPECT_EQ(records[4].fields[u"amount"_s], u"00000000013"_s) << "0.125 is paid as 13 pence";
    // The accented letter becomes a plain A, while each quote and the apostrophe become a blank,
    // which is why two blanks stand on either side of BO.
    EXPECT_EQ(records[4].fields[u"name"_s], u"SIOBHAN  BO  O ROU"_s) << "upper-cased in the BACS characters, cut at 18";
    const QString csv = BacsExportService::generatePaymentCsv(run, {longName}).content;
    // The CSV keeps the accent and the full length; the name is quoted and its inner quotes
    // doubled. The amount rounds as in the bank file, to 0.13.
    EXPECT_TRUE(csv.contains(u",\"Siobhán \"\"Bo\"\" O'Rourke-Fitzgerald\",0.13,"_s)) << csv.toStdString();
}

TEST(BacsExport, EntriesThatCannotBePaidAreSkippedWithTheirReasons)
{
    // Each entry fails for one reason. The seventh is 1,000,000,000 pounds, or 100,000,000,000
    // pence: twelve digits for a field of eleven.
    const PayrollRun run = runOf({paid(u"a"_s, u"No Bank"_s, 100), paid(u"b"_s, u"Long Sort"_s, 100),
        paid(u"c"_s, u"Short Account"_s, 100), paid(u"d"_s, u"Long Account"_s, 100), paid(u"e"_s, u"Nothing Due"_s, 100, 100),
        paid(u"f"_s, u"Owes"_s, 100, 150), paid(u"g"_s, u"Too Much"_s, 1'000'000'000), paid(u"h"_s, u"Gone"_s, 100)});
    // The first payee has a valid account number, so a missing sort code alone counts as no bank
    // details. Nobody here has the id "h", which gives the last entry its reason.
    const QList<Employee> staff{payee(u"a"_s, u"No Bank"_s, std::nullopt, u"12345678"_s),
        payee(u"b"_s, u"Long Sort"_s, u"1234567"_s, u"12345678"_s), payee(u"c"_s, u"Short Account"_s, u"123456"_s, u"12345"_s),
        payee(u"d"_s, u"Long Account"_s, u"123456"_s, u"123456789"_s), payee(u"e"_s, u"Nothing Due"_s, u"123456"_s, u"12345678"_s),
        payee(u"f"_s, u"Owes"_s, u"123456"_s, u"12345678"_s), payee(u"g"_s, u"Too Much"_s, u"123456"_s, u"12345678"_s)};
    // The reasons come in the order of the run's entries, and both exports must report the same
    // list.
    const QList<BacsSkipped> expected{{u"No Bank"_s, u"no bank details"_s}, {u"Long Sort"_s, u"the sort code is not 6 digits"_s},
        {u"Short Account"_s, u"the account number is not 6 to 8 digits"_s},
        {u"Long Account"_s, u"the account number is not 6 to 8 digits"_s}, {u"Nothing Due"_s, u"no net pay to pay"_s},
        {u"Owes"_s, u"no net pay to pay"_s}, {u"Too Much"_s, u"the net pay is larger than a payment file can hold"_s},
        {u"Gone"_s, u"not on the employee list"_s}};

    const std::optional<BacsExportResult> file = BacsExportService::generateBacsStandard18(run, staff, originator());
    // A run with nothing payable still yields a result, so that the skipped reasons reach the
    // caller. An empty optional is kept for a faulty originator.
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->content, QString()) << "no label records without a payment";
    EXPECT_EQ(file->paymentCount, 0);
    EXPECT_EQ(file->skipped, expected);
    const BacsExportResult csv = BacsExportService::generatePaymentCsv(run, staff);
    EXPECT_EQ(csv.content, u"Sort Code,Account Number,Account Name,Amount,Reference,Payment Date"_s);
    EXPECT_EQ(csv.skipped, expected);

    // Three ways for the originator to fail: a value never set, a sort code with seven digits once
    // the dashes go, and an account that is set but empty.
    PayrollConfig noUser = originator();
    noUser.bacsServiceUserNumber.reset();
    PayrollConfig badSort = originator();
    badSort.employerSortCode = u"40-11-222"_s;
    PayrollConfig emptyAccount = originator();
    emptyAccount.employerAccountNumber = QString();
    for (const PayrollConfig& config : {noUser, badSort, emptyAccount}) {
        EXPECT_TRUE(BacsExportService::originatorProblem(config).has_value());
        // The same run gave a result with a good originator, so the refusal comes from the
        // settings even though no entry could be paid.
        EXPECT_FALSE(BacsExportService::generateBacsStandard18(run, staff, config).has_value());
    }
    EXPECT_EQ(BacsExportService::bacsFileName(run), u"payroll_20260105.bacs"_s);
    EXPECT_EQ(BacsExportService::paymentCsvFileName(run), u"payroll_20260105.csv"_s);
}

} // namespace
