#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_run.h"

#include <QDialog>
#include <QList>

#include <optional>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::finance {

class PayrollEntryDraft;

// The sheet in which a pay run is made, calculated, edited, saved and deleted: the three
// dates, one row per employee with the eight money fields and the net, the notes and the
// totals. Calculate works out each row's PAYE, NI and pension from the tax year's earlier
// runs; Save stores the run with its tax periods and year to date, and the later runs of
// its tax year worked out again (savePayRun). A new run's id is made when the sheet opens,
// so a save tried again writes one run. A failed save shows "Save failed: " and the
// reason, keeping what was typed, and Save can be pressed again.
class PayrollRunSheet : public QDialog {
    Q_OBJECT
public:
    // `employees`: the active employees, by name; `run`: the run to edit, or none for a
    // new one (this month's, one row per employee).
    PayrollRunSheet(state::ProviderContainer& container, QList<Employee> employees, std::optional<PayrollRun> run,
        QWidget* parent = nullptr);

    const QList<PayrollEntryDraft*>& rows() const { return rows_; }
    QDateEdit* periodStartField() const { return periodStart_; }
    QDateEdit* periodEndField() const { return periodEnd_; }
    QDateEdit* paymentDateField() const { return paymentDate_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* calculateButton() const { return calculate_; }
    ui::BusyButton* saveButton() const { return save_; }
    QToolButton* deleteButton() const { return delete_; }
    QLabel* taxPeriodLabel() const { return taxPeriod_; }
    // The footer's figure under a column's label ("Gross", …, "Net pay").
    QString footerTotal(const QString& label) const;
    // The save's failure or refusal, shown under the dates; empty when none.
    QString saveMessage() const;
    // The last message Calculate showed and how long it stays.
    const QString& calculateMessage() const { return calculateMessage_; }
    int calculateMessageMs() const { return calculateMessageMs_; }
    // The run the sheet would save now, before its filing figures.
    PayrollRun draftRun() const;

    void calculate();
    void save();
    void confirmDelete();

private:
    void build(const std::optional<PayrollRun>& run);
    void showTotals();
    void showTaxPeriod();
    void setSaving(bool saving);
    void showSaveMessage(const QString& text);
    const Employee* employeeOf(const QString& id) const;

    state::ProviderContainer& container_;
    QList<Employee> employees_;
    bool existing_ = false;
    QString runId_;
    QDateTime createdAt_;
    QList<PayrollEntryDraft*> rows_;
    QDateEdit* periodStart_ = nullptr;
    QDateEdit* periodEnd_ = nullptr;
    QDateEdit* paymentDate_ = nullptr;
    QLabel* taxPeriod_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* calculate_ = nullptr;
    ui::BusyButton* save_ = nullptr;
    QToolButton* delete_ = nullptr;
    QLabel* saveMessage_ = nullptr;
    QList<std::pair<QString, QLabel*>> totals_;
    QString calculateMessage_;
    int calculateMessageMs_ = 0;
};

} // namespace ravelin::finance
