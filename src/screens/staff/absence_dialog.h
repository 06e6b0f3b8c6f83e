#pragma once

#include "models/people/absence.h"
#include "models/people/employee.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::staff {

class AbsenceDayPicker;

// What the absence dialog closed with: the absence to save, or the delete flag.
struct AbsenceEditResult {
    std::optional<Absence> absence;
    bool remove = false;
};

// Records a new absence or edits one: the employee (a choice only when more than one is
// offered), the type, the first and last day away, the working days it uses (counted
// from the dates, Monday to Friday, until typed by hand), the hours for staff whose leave
// is kept in hours, the status and a note. A user who may not see everyone's hours only
// requests: their absences are "Requested", and an approved one opens read-only.
class AbsenceDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QList<Employee> employees;
        QString employeeId;
        std::optional<Absence> editing;
        // The staff user selected at the till; none when nobody is.
        std::optional<QString> recorderName;
        // The time now: today's date and the time an absence is saved.
        std::function<QDateTime()> clock;
        // Whether the user may approve and decline ("See everyone's hours").
        bool mayApprove = false;
    };

    AbsenceDialog(Setup setup, QWidget* parent);

    QComboBox* employeeChoice() const { return employee_; }
    QComboBox* typeChoice() const { return type_; }
    QLabel* typeHint() const { return typeHint_; }
    QPushButton* fromField() const { return from_; }
    QPushButton* toField() const { return to_; }
    QLineEdit* daysField() const { return days_; }
    // The hours box; hidden for staff whose leave is kept in days.
    QWidget* hoursBox() const { return hoursBox_; }
    QLineEdit* hoursField() const { return hours_; }
    QLabel* hoursWarning() const { return hoursWarning_; }
    QComboBox* statusChoice() const { return status_; }
    QPlainTextEdit* noteField() const { return note_; }
    // Null for a new absence, and for one the user may not change.
    QPushButton* deleteButton() const { return delete_; }
    // Null when the user may not change the absence.
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    const AbsenceEditResult& editResult() const { return result_; }

    QDate from() const { return fromDay_; }
    QDate to() const { return toDay_; }
    // What picking a day for From or To does.
    void pickedFrom(const QDate& day);
    void pickedTo(const QDate& day);
    AbsenceDayPicker* pickFrom();
    AbsenceDayPicker* pickTo();

    // Weekdays from the first day to the last, both included; 0 when the last is before.
    static int workingDaysBetween(const QDate& first, const QDate& last);
    // Whether the employee's leave is kept in hours: no contracted days above 0.
    static bool tracksHours(const Employee& employee);

private:
    const Employee* selectedEmployee() const;
    void picked(const QDate& day, bool isFrom);
    void showDays();
    void showChoices();
    void save();

    Setup setup_;
    QString initialDaysText_;
    QString initialHoursText_;
    QDate fromDay_;
    QDate toDay_;
    bool daysByHand_ = false;
    QComboBox* employee_ = nullptr;
    QComboBox* type_ = nullptr;
    QLabel* typeHint_ = nullptr;
    QPushButton* from_ = nullptr;
    QPushButton* to_ = nullptr;
    QLineEdit* days_ = nullptr;
    QWidget* hoursBox_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QLabel* hoursWarning_ = nullptr;
    QComboBox* status_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    AbsenceEditResult result_;
};

} // namespace ravelin::staff
