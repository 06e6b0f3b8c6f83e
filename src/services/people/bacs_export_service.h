#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_config.h"
#include "models/people/payroll_run.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// An entry of a run that a payment file does not pay, and why.
struct BacsSkipped {
    QString employeeName;
    QString reason;

    bool operator==(const BacsSkipped&) const = default;
};

// A payment file's text, the payments in it and the entries left out, in the run's order.
struct BacsExportResult {
    QString content;
    int paymentCount = 0;
    QList<BacsSkipped> skipped;

    bool operator==(const BacsExportResult&) const = default;
};

// The bank payment files of a pay run, each paying every employee's net pay (whole
// pence, PayrollEntry::netPay): a BACS Standard 18 file for an employer that submits
// files itself, and a payment list for a business banking portal. An entry is paid
// only when its employee is on the list with a sort code of six digits and an account
// number of six to eight (every "-" and blank taken out of the sort code, every blank out
// of the account number) and its net pay is at least a penny and fits the file's eleven
// digits of pence; every other entry is skipped with its reason, so that no amount
// shifts into another field and no payment goes to the wrong account.
namespace BacsExportService {

// Why the settings cannot originate a BACS file (no service user number, the
// employer's sort code or account number missing or not of the form above), or
// nothing when they can.
std::optional<QString> originatorProblem(const PayrollConfig& config);

// The BACS file: VOL1, HDR1, HDR2, UHL1, one credit record per payment, EOF1, EOF2
// and UTL1 with the count and total, CR LF between records and none after the last;
// empty with no payments. Nothing when originatorProblem names one. Names in a
// credit record are upper-cased and written in the characters BACS takes (A to Z,
// 0 to 9, ". & / -" and the blank; accents dropped, anything else a blank). Throws
// ravelin::Error when the total of the payments does not fit its eleven digits.
std::optional<BacsExportResult> generateBacsStandard18(
    const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config);

// The payment list: the header, then one line per payment with the six digits of the
// sort code, the account number, the account name as stored and the reference (each
// quoted, quotes doubled), the net pay in pounds and the payment date as dd/MM/yyyy;
// CR LF between lines and none after the last. Written exactly, without the guard
// against spreadsheet formulae: a bank reads it.
BacsExportResult generatePaymentCsv(const PayrollRun& run, const QList<Employee>& employees);

// "050126" for 5 January 2026.
QString bacsDate(const QDate& date);
// "PAYROLL JAN 2026".
QString paymentReference(const QDate& paymentDate);
// "payroll_20260105.bacs" and "payroll_20260105.csv".
QString bacsFileName(const PayrollRun& run);
QString paymentCsvFileName(const PayrollRun& run);

} // namespace BacsExportService

} // namespace ravelin
