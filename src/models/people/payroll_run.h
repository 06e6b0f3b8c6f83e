#pragma once

#include "models/people/run_submission.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One employee's pay in a run, in pounds as the pay-run sheet stored them (two
// decimals). Each year-to-date figure includes the entry's own period.
struct PayrollEntry {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kEmployeeId = QStringLiteral("employeeId");
    static inline const QString kEmployeeName = QStringLiteral("employeeName");
    static inline const QString kGrossPay = QStringLiteral("grossPay");
    static inline const QString kEmployeeNi = QStringLiteral("employeeNi");
    static inline const QString kPaye = QStringLiteral("paye");
    static inline const QString kOtherDeductions = QStringLiteral("otherDeductions");
    static inline const QString kEmployerNi = QStringLiteral("employerNi");
    static inline const QString kEmployeePension = QStringLiteral("employeePension");
    static inline const QString kEmployerPension = QStringLiteral("employerPension");
    static inline const QString kPensionTaxRelief = QStringLiteral("pensionTaxRelief");
    static inline const QString kHolidayPay = QStringLiteral("holidayPay");
    static inline const QString kTaxCode = QStringLiteral("taxCode");
    static inline const QString kNiCategory = QStringLiteral("niCategory");
    static inline const QString kPeriodNumber = QStringLiteral("periodNumber");
    static inline const QString kYtdGross = QStringLiteral("ytdGross");
    static inline const QString kYtdTax = QStringLiteral("ytdTax");
    static inline const QString kYtdEmployeeNi = QStringLiteral("ytdEmployeeNi");
    static inline const QString kYtdEmployerNi = QStringLiteral("ytdEmployerNi");
    static inline const QString kYtdEmployeePension = QStringLiteral("ytdEmployeePension");

    // The five year-to-date figures.
    struct YearToDate {
        double gross = 0;
        double tax = 0;
        double employeeNi = 0;
        double employerNi = 0;
        double employeePension = 0;
    };

    QString id;
    QString employeeId;
    // The name at the time of the run.
    QString employeeName;
    // The period's whole gross, holiday pay included.
    double grossPay = 0;
    double employeeNi = 0;
    double paye = 0;
    double otherDeductions = 0;
    double employerNi = 0;
    double employeePension = 0;
    double employerPension = 0;
    // Added to the pot by the provider under relief at source.
    double pensionTaxRelief = 0;
    // The part of the gross that is holiday pay.
    double holidayPay = 0;
    // The code, the category and the tax period as they were when the run was saved.
    std::optional<QString> taxCode;
    std::optional<QString> niCategory;
    std::optional<int> periodNumber;
    double ytdGross = 0;
    double ytdTax = 0;
    double ytdEmployeeNi = 0;
    double ytdEmployerNi = 0;
    double ytdEmployeePension = 0;

    bool operator==(const PayrollEntry&) const = default;

    // Whole pence paid: the gross less employee's NI, PAYE, other deductions and the
    // employee's pension, each in whole pence. The employer's NI and pension and the
    // pension tax relief never change it.
    qint64 netPay() const;

    // The same pay with the filing figures given; a code or category not given keeps
    // the entry's own.
    PayrollEntry copyWith(std::optional<QString> niCategory, std::optional<int> periodNumber,
        std::optional<QString> taxCode, const YearToDate& yearToDate) const;

    // Every figure; the code, category and period only when set.
    QVariantMap toMap() const;
    // Fails (ravelin::Error) without the id, the employee's id and name or the gross,
    // or on a value of the wrong kind. A figure missing is 0, and a year-to-date figure
    // missing is the entry's own for the period.
    static PayrollEntry fromMap(const QVariantMap& map);
};

// One pay run, stored in "payroll_runs" at its id.
struct PayrollRun {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kPeriodStart = QStringLiteral("periodStart");
    static inline const QString kPeriodEnd = QStringLiteral("periodEnd");
    static inline const QString kPaymentDate = QStringLiteral("paymentDate");
    static inline const QString kEntries = QStringLiteral("entries");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kSubmission = QStringLiteral("submission");
    static inline const QString kBacsExportedAt = QStringLiteral("bacsExportedAt");

    QString id;
    QDateTime periodStart;
    QDateTime periodEnd;
    // The day the staff are paid: it decides the tax year and period.
    QDateTime paymentDate;
    // One per employee paid, in the sheet's order.
    QList<PayrollEntry> entries;
    std::optional<QString> notes;
    // When the run was first saved; kept on later edits.
    QDateTime createdAt;
    // Its payment submission to the tax authority, once one was begun.
    std::optional<RunSubmission> submission;
    // When its bank payment file was last saved.
    std::optional<QDateTime> bacsExportedAt;

    bool operator==(const PayrollRun&) const = default;

    // The order of the lists of runs: the later payment date first.
    static bool listedBefore(const PayrollRun& a, const PayrollRun& b) { return a.paymentDate > b.paymentDate; }
    // The order runs are paid in within a tax year: by payment day, then by when each
    // was first saved (two runs paid on one day take the period's figures in turn).
    static bool paidBefore(const PayrollRun& a, const PayrollRun& b);

    // Sums over the entries, in whole pence.
    qint64 totalGross() const;
    qint64 totalPaye() const;
    qint64 totalEmployeeNi() const;
    qint64 totalEmployerNi() const;
    qint64 totalNet() const;

    // The notes, the submission and the export time only when set.
    QVariantMap toMap() const;
    // Fails (ravelin::Error) without the id or a readable date, or when an entry or the
    // submission cannot be read; no entries read as none.
    static PayrollRun fromMap(const QVariantMap& map);
};

} // namespace ravelin
