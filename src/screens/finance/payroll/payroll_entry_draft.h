#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_run.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;

namespace ravelin::finance {

// One row of the pay-run sheet: an employee's name, the eight money fields in column
// order and the net pay, with the pension tax relief Calculate worked out (not shown).
// What is saved is what the fields hold, each read as a decimal number (text that is
// not one counts as 0).
class PayrollEntryDraft : public QWidget {
    Q_OBJECT
public:
    enum Field { gross, holiday, paye, employeeNi, other, pension, employerNi, employerPension };
    static constexpr int kFieldCount = 8;
    static const std::array<const char*, kFieldCount> kHeadings;

    // A new entry of the employee: Gross the salary's share of a period with two
    // decimals (empty without a salary), Holiday empty, the others 0.00.
    static PayrollEntryDraft* fromEmployee(const Employee& employee, QWidget* parent);
    // The stored entry's figures with two decimals, Holiday empty when 0.
    static PayrollEntryDraft* fromEntry(const PayrollEntry& entry, QWidget* parent);

    const QString& employeeId() const { return employeeId_; }
    const QString& employeeName() const { return employeeName_; }
    QLineEdit* field(Field which) const { return fields_[which]; }
    // The field as a decimal number, or none when it is not one.
    std::optional<double> number(Field which) const;
    // Writes the figure with two decimals.
    void setFigure(Field which, double pounds);
    void setPensionTaxRelief(double pounds) { relief_ = pounds; }
    // Gross less PAYE, employee's NI, other deductions and pension, in whole pence.
    qint64 netPence() const;

    // The entry as the fields hold it, each year-to-date figure its own period's.
    PayrollEntry toEntry() const;

signals:
    // A money field was typed in.
    void edited();

private:
    PayrollEntryDraft(QString employeeId, QString employeeName, QString entryId, QWidget* parent);
    void showNet();

    QString employeeId_;
    QString employeeName_;
    QString entryId_;
    double relief_ = 0;
    std::array<QLineEdit*, kFieldCount> fields_{};
    QLabel* net_ = nullptr;
};

} // namespace ravelin::finance
