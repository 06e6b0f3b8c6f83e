/*
 * Turns a pay run into the text of a bank payment file in one of two forms, fixed-width BACS
 * records or a CSV list. Both forms draw on the same selection step, which matches entries to
 * employees, checks the bank details and sets aside what cannot be paid, so they pay the same
 * people the same pence. The BACS form first needs usable employer settings, then lays out its
 * records through one helper that checks positions and widths, and closes with the count and total
 * gathered on the way. The functions keep no state between calls.
 */
#include "services/people/bacs_export_service.h"

#include "platform/error.h"
#include "utils/money_text.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace ravelin::BacsExportService {

namespace {

// Eleven nines, £999,999,999.99: the largest amount the credit record's eleven digits can show. A
// single payment above it is skipped, so one bad entry does not stop the file.
constexpr qint64 kLargestPence = 99'999'999'999;
const QString kRecordSeparator = QStringLiteral("\r\n");
// The columns stand in the order in which generatePaymentCsv joins its values; the two have to
// change together.
const QString kCsvHeader = QStringLiteral("Sort Code,Account Number,Account Name,Amount,Reference,Payment Date");

// One field of a fixed-width record: where it starts (from 1), how wide it is, and
// its content, filled with zeros on the left or with blanks on the right.
struct BacsField {
    int position = 0;
    int width = 0;
    QString content;
    // Also decides what happens to content that is too long: a zero-filled value throws, a text is
    // cut to the width.
    bool zeros = false;
};

// The record laid out field by field. The fields must follow one another from the first
// position and fill the record; a zero-filled value too long for its field is refused
// rather than written whole, which would shift every later field.
QString bacsRecord(const QList<BacsField>& fields, int length)
{
    QString record;
    record.reserve(length);
    for (const BacsField& field : fields) {
        // Compares the stated position with what has been written so far: after a field at 1 of
        // width 6 the next has to say 7. Qt drops these assertions from release builds, so a wrong
        // layout shows up in debug builds.
        Q_ASSERT(field.position == record.size() + 1);
        if (field.zeros) {
            if (field.content.size() > field.width) {
                throw Error(QStringLiteral("The BACS file cannot hold %1 in a field of %2 digits.")
                                .arg(field.content).arg(field.width));
            }
            record += field.content.rightJustified(field.width, u'0');
        } else {
            // The last argument cuts a longer text to the width, so a long account name loses its
            // end but leaves the amount and the fields after it in place.
            record += field.content.leftJustified(field.width, u' ', true);
        }
    }
    Q_ASSERT(record.size() == length);
    return record;
}

// Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts. An
// empty text is not a number.
bool bacsDigitsOnly(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "12-34-56" and "12 34 56" both become "123456". Other characters stay in, so that the length and
// digit checks refuse them.
QString sortCodeDigits(const QString& typed)
{
    QString digits = typed;
    digits.remove(u'-');
    digits.remove(u' ');
    return digits;
}

// A hyphen is kept, unlike in a sort code, so "1234-5678" is refused as an account number.
QString accountDigits(const QString& typed)
{
    QString digits = typed;
    digits.remove(u' ');
    return digits;
}

bool isSortCode(const QString& digits) { return digits.size() == 6 && bacsDigitsOnly(digits); }
// A number of six or seven digits is filled up with zeros in the BACS record, "123456" to
// "00123456"; the CSV carries the digits without filling.
bool isAccountNumber(const QString& digits) { return digits.size() >= 6 && digits.size() <= 8 && bacsDigitsOnly(digits); }

// "12345" → "012345", "1234567" → "123456".
QString serviceUserNumber(const PayrollConfig& config)
{
    return config.bacsServiceUserNumber.value_or(QString()).rightJustified(6, u'0').left(6);
}

// The name in the characters a BACS record takes, upper-cased: accents dropped, any
// other character a blank.
QString bacsName(const QString& name)
{
    QString out;
    // Form D splits an accented letter into the letter and its mark, and the mark is then dropped:
    // "Zoë" gives "ZOE", where the composed letter would have become a blank.
    for (const QChar c : name.normalized(QString::NormalizationForm_D).toUpper()) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'&' || c == u'/'
            || c == u'-' || c == u' ';
        out += kept ? c : QChar(u' ');
    }
    return out;
}

QString csvQuoted(QString text)
{
    // Doubling comes before the outer quotes are added, or those would be doubled as well.
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// One payment: where it goes and how much.
struct BacsPayment {
    QString sortCode;
    QString accountNumber;
    // As stored; the BACS record converts it with bacsName, the CSV quotes it.
    QString accountName;
    qint64 pence = 0;
};

// The payments of the run, and the entries skipped with their reasons.
struct BacsPayments {
    QList<BacsPayment> paid;
    QList<BacsSkipped> skipped;
};

// Each entry ends in exactly one of the two lists, in the run's order.
BacsPayments paymentsOf(const PayrollRun& run, const QList<Employee>& employees)
{
    // Holds pointers into the caller's list, used within this call. If an id is repeated, the
    // later employee replaces the earlier.
    QHash<QString, const Employee*> byId;
    for (const Employee& employee : employees)
        byId.insert(employee.id, &employee);
    BacsPayments payments;
    for (const PayrollEntry& entry : run.entries) {
        const Employee* employee = byId.value(entry.employeeId);
        const auto skip = [&](const QString& reason) { payments.skipped.append({entry.employeeName, reason}); };
        if (!employee) {
            skip(QStringLiteral("not on the employee list"));
            continue;
        }
        const QString sortCode = sortCodeDigits(employee->bankSortCode.value_or(QString()));
        const QString account = accountDigits(employee->bankAccountNumber.value_or(QString()));
        const qint64 pence = entry.netPay();
        // The first failing test gives the reason, so an entry without bank details is reported
        // for that even when its net pay is also zero. The name falls back to the employee's own
        // when no account name is stored.
        if (sortCode.isEmpty() || account.isEmpty())
            skip(QStringLiteral("no bank details"));
        else if (!isSortCode(sortCode))
            skip(QStringLiteral("the sort code is not 6 digits"));
        else if (!isAccountNumber(account))
            skip(QStringLiteral("the account number is not 6 to 8 digits"));
        else if (pence <= 0)
            skip(QStringLiteral("no net pay to pay"));
        else if (pence > kLargestPence)
            skip(QStringLiteral("the net pay is larger than a payment file can hold"));
        else
            payments.paid.append({sortCode, account, employee->bankAccountName.value_or(employee->name), pence});
    }
    return payments;
}

} // namespace

// Reports the first problem found. The form checks read the optional values directly and therefore
// have to come after isBacsConfigured.
std::optional<QString> originatorProblem(const PayrollConfig& config)
{
    if (!bacsDigitsOnly(config.bacsServiceUserNumber.value_or(QString())))
        return QStringLiteral("Set the BACS service user number (digits only) in Payroll Settings.");
    if (!config.isBacsConfigured())
        return QStringLiteral("Set the employer's sort code and account number in Payroll Settings.");
    if (!isSortCode(sortCodeDigits(*config.employerSortCode)))
        return QStringLiteral("The employer's sort code in Payroll Settings is not 6 digits.");
    if (!isAccountNumber(accountDigits(*config.employerAccountNumber)))
        return QStringLiteral("The employer's account number in Payroll Settings is not 6 to 8 digits.");
    return std::nullopt;
}

std::optional<BacsExportResult> generateBacsStandard18(
    const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config)
{
    if (originatorProblem(config))
        return std::nullopt;
    const BacsPayments payments = paymentsOf(run, employees);
    BacsExportResult result;
    result.skipped = payments.skipped;
    // No records at all, not even headers, but the skipped entries still reach the caller; no
    // value is kept for settings that cannot originate a file.
    if (payments.paid.isEmpty())
        return result;
    const QString sun = serviceUserNumber(config);
    const QString date = bacsDate(run.paymentDate.date());
    const QString reference = paymentReference(run.paymentDate.date());
    const QString employerSort = sortCodeDigits(*config.employerSortCode);
    const QString employerAccount = accountDigits(*config.employerAccountNumber);
    // HDR1 and EOF1 differ in their label alone, so one layout serves both and they cannot drift
    // apart.
    const auto header = [&](const QString& label) {
        return bacsRecord({{1, 5, label}, {6, 6, sun}, {12, 11, QStringLiteral("J0100000001")}, {23, 40, {}},
                              {63, 6, date}, {69, 6, QStringLiteral("00000 ")}},
            74);
    };
    QStringList records{bacsRecord({{1, 4, QStringLiteral("VOL1")}, {5, 69, sun}, {74, 1, QStringLiteral("1")}}, 74),
        header(QStringLiteral("HDR1A")), bacsRecord({{1, 5, QStringLiteral("HDR2F")}, {6, 95, {}}}, 100),
        bacsRecord({{1, 5, QStringLiteral("UHL1 ")}, {6, 6, date}, {12, 6, sun}, {18, 17, {}},
                       {35, 11, QStringLiteral("000001DAILY")}},
            45)};
    qint64 total = 0;
    for (const BacsPayment& payment : payments.paid) {
        // The widths add up to 100. A net pay of £1,234.56 is written as "00000123456".
        records.append(bacsRecord({{1, 6, payment.sortCode, true}, {7, 8, payment.accountNumber, true},
                                      {15, 2, QStringLiteral("99")}, {17, 6, employerSort, true},
                                      {23, 8, employerAccount, true}, {31, 6, sun}, {37, 18, reference},
                                      {55, 11, QString::number(payment.pence), true},
                                      {66, 18, bacsName(payment.accountName)}, {84, 17, {}}},
            100));
        total += payment.pence;
    }
    records.append(header(QStringLiteral("EOF1A")));
    records.append(bacsRecord({{1, 5, QStringLiteral("EOF2F")}, {6, 95, {}}}, 100));
    // Each payment fits its field, but their sum may not: a total of twelve digits makes
    // bacsRecord throw here, and no file is returned.
    records.append(bacsRecord({{1, 4, QStringLiteral("UTL1")}, {5, 7, QString::number(payments.paid.size()), true},
                                  {12, 11, QString::number(total), true}, {23, 78, {}}},
        100));
    result.content = records.join(kRecordSeparator);
    result.paymentCount = int(payments.paid.size());
    return result;
}

BacsExportResult generatePaymentCsv(const PayrollRun& run, const QList<Employee>& employees)
{
    // Needs no employer settings, so originatorProblem is not consulted.
    const BacsPayments payments = paymentsOf(run, employees);
    const QString reference = csvQuoted(paymentReference(run.paymentDate.date()));
    const QString date = run.paymentDate.date().toString(QStringLiteral("dd/MM/yyyy"));
    QStringList lines{kCsvHeader};
    for (const BacsPayment& payment : payments.paid) {
        lines.append(QStringList{payment.sortCode, payment.accountNumber, csvQuoted(payment.accountName),
            money::decimals(payment.pence), reference, date}
                .join(u','));
    }
    return {lines.join(kRecordSeparator), int(payments.paid.size()), payments.skipped};
}

QString bacsDate(const QDate& date) { return date.toString(QStringLiteral("ddMMyy")); }

QString paymentReference(const QDate& paymentDate)
{
    // The locale is fixed so that the month does not follow the computer's language. "PAYROLL JAN
    // 2026" has 16 characters and fits the record's 18.
    return QStringLiteral("PAYROLL ")
        + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(paymentDate, QStringLiteral("MMM yyyy")).toUpper();
}

QString bacsFileName(const PayrollRun& run)
{
    // Two runs paid on the same day get the same name.
    return QStringLiteral("payroll_") + run.paymentDate.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bacs");
}

QString paymentCsvFileName(const PayrollRun& run)
{
    return QStringLiteral("payroll_") + run.paymentDate.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

} // namespace ravelin::BacsExportService
