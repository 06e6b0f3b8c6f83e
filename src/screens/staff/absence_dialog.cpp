/*
 * Builds the form for one absence from its Setup and turns the fields back into an Absence on
 * Save. Type and employee changes go through showChoices, which sets the hint, the hours box and
 * its warning; picked days go through picked, which keeps the two dates in order and recounts the
 * working days until a figure is typed by hand. Save and Delete fill result_ before accepting, so
 * editResult is to be read once the dialog is accepted; after Cancel it still holds its empty
 * defaults.
 */
#include "screens/staff/absence_dialog.h"

#include "design/widgets/theme.h"
#include "screens/staff/absence_day_picker.h"
#include "screens/staff/staff_look.h"
#include "utils/calendar_days.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::staff {

namespace {

QString dayFieldText(const QDate& day) { return britishLocale().toString(day, QStringLiteral("ddd d MMM yyyy")); }

std::optional<double> typedNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QLabel* fieldCaption(const QString& text, QWidget* parent) { return ui::plainLabel(text, parent); }

} // namespace

AbsenceDialog::AbsenceDialog(Setup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("absenceDialog"));
    const bool editing = setup_.editing.has_value();
    const bool readOnly = editing && !setup_.mayApprove && setup_.editing->status == AbsenceStatus::approved;
    setWindowTitle(editing ? QStringLiteral("Edit absence") : QStringLiteral("Record absence"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(windowTitle(), this));

    employee_ = new QComboBox(this);
    employee_->setAccessibleName(QStringLiteral("Employee"));
    for (const Employee& employee : setup_.employees)
        employee_->addItem(employee.name, employee.id);
    // findData gives -1 for an id that is not offered, and max turns that into the first employee.
    // With no employees the box stays without a selection and selectedEmployee returns null.
    employee_->setCurrentIndex(std::max(0, employee_->findData(setup_.employeeId)));
    if (setup_.employees.size() > 1) {
        column->addWidget(fieldCaption(QStringLiteral("Employee"), this));
        column->addWidget(employee_);
    } else {
        // Hidden but still filled, since selectedEmployee reads the id from this box even when
        // there is no choice to make.
        employee_->hide();
    }

    column->addWidget(fieldCaption(QStringLiteral("Type"), this));
    type_ = new QComboBox(this);
    type_->setAccessibleName(QStringLiteral("Type"));
    // The labels must stay in the order of AbsenceType: the row index is cast to the enum and
    // back, with no item data between them.
    for (const char* label : kAbsenceTypeLabels)
        type_->addItem(QString::fromLatin1(label));
    type_->setCurrentIndex(int(editing ? setup_.editing->type : AbsenceType::holiday));
    column->addWidget(type_);
    typeHint_ = mutedLabel({}, this);
    typeHint_->setObjectName(QStringLiteral("typeHint"));
    column->addWidget(typeHint_);

    const QDate today = setup_.clock().date();
    fromDay_ = editing ? setup_.editing->startDate.date() : today;
    toDay_ = editing ? setup_.editing->endDate.date() : today;
    auto* dates = new QHBoxLayout;
    from_ = new QPushButton(this);
    from_->setAccessibleName(QStringLiteral("From"));
    to_ = new QPushButton(this);
    to_->setAccessibleName(QStringLiteral("To"));
    for (auto [caption, field] : {std::pair{QStringLiteral("From"), from_}, std::pair{QStringLiteral("To"), to_}}) {
        auto* box = new QVBoxLayout;
        box->addWidget(fieldCaption(caption, this));
        box->addWidget(field);
        dates->addLayout(box);
    }
    column->addLayout(dates);
    connect(from_, &QPushButton::clicked, this, &AbsenceDialog::pickFrom);
    connect(to_, &QPushButton::clicked, this, &AbsenceDialog::pickTo);

    column->addWidget(fieldCaption(QStringLiteral("Working days used"), this));
    days_ = new QLineEdit(this);
    days_->setAccessibleName(QStringLiteral("Working days used"));
    days_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A new absence starts with today as both days, so it counts 1 on a weekday and 0 at a
    // weekend. The text is kept so that save can tell an untouched figure from a changed one.
    initialDaysText_ = atMostOneDecimal(editing ? setup_.editing->days : workingDaysBetween(fromDay_, toDay_));
    days_->setText(initialDaysText_);
    // A stored figure counts as typed by hand, so moving the dates of an existing absence leaves
    // its days alone.
    daysByHand_ = editing;
    column->addWidget(days_);
    column->addWidget(mutedLabel(QStringLiteral("Weekends excluded by default \u2014 change if needed"), this));
    // textEdited fires for the user's typing but not for setText. With textChanged, the first
    // recount in picked would set the flag and stop every later one.
    connect(days_, &QLineEdit::textEdited, this, [this] { daysByHand_ = true; });

    hoursBox_ = new QWidget(this);
    auto* hoursColumn = new QVBoxLayout(hoursBox_);
    hoursColumn->setContentsMargins(0, 0, 0, 0);
    hoursColumn->addWidget(fieldCaption(QStringLiteral("Hours used"), hoursBox_));
    hours_ = new QLineEdit(hoursBox_);
    hours_->setAccessibleName(QStringLiteral("Hours used"));
    hours_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (editing && setup_.editing->hours)
        initialHoursText_ = atMostOneDecimal(*setup_.editing->hours);
    hours_->setText(initialHoursText_);
    hoursColumn->addWidget(hours_);
    hoursColumn->addWidget(mutedLabel(QStringLiteral("Their leave is tracked in hours, not days"), hoursBox_));
    hoursWarning_ = ui::plainLabel(
        QStringLiteral("Without hours this will not come off their balance, and no holiday pay can be worked out."),
        hoursBox_);
    hoursWarning_->setObjectName(QStringLiteral("hoursWarning"));
    hoursWarning_->setStyleSheet(design::errorTextStyle(hoursWarning_->palette()));
    hoursColumn->addWidget(hoursWarning_);
    column->addWidget(hoursBox_);
    connect(hours_, &QLineEdit::textChanged, this, &AbsenceDialog::showChoices);

    column->addWidget(fieldCaption(QStringLiteral("Status"), this));
    status_ = new QComboBox(this);
    status_->setAccessibleName(QStringLiteral("Status"));
    // Each item carries its status number as data, because a filtered list has rows that no longer
    // match the enum. The read-only form lists every status so that it can show "Approved" to a
    // user who could not choose it.
    for (int i = 0; i < int(kAbsenceStatusLabels.size()); ++i) {
        if (setup_.mayApprove || AbsenceStatus(i) == AbsenceStatus::requested || readOnly)
            status_->addItem(QString::fromLatin1(kAbsenceStatusLabels[size_t(i)]), i);
    }
    const AbsenceStatus status = editing ? setup_.editing->status : AbsenceStatus::approved;
    // A status that is not listed falls back to the first row. For a user who may not approve, a
    // new absence looks up approved, gets -1 and so starts as "Requested".
    status_->setCurrentIndex(std::max(0, status_->findData(int(status))));
    column->addWidget(status_);

    column->addWidget(fieldCaption(QStringLiteral("Note (optional)"), this));
    note_ = new QPlainTextEdit(this);
    note_->setAccessibleName(QStringLiteral("Note (optional)"));
    note_->setPlainText(editing ? setup_.editing->note.value_or(QString()) : QString());
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 14);
    column->addWidget(note_);

    auto* buttons = new QHBoxLayout;
    if (editing && !readOnly) {
        delete_ = dialogButton(QStringLiteral("Delete"), buttons, this);
        delete_->setStyleSheet(design::errorTextStyle(delete_->palette()));
        connect(delete_, &QPushButton::clicked, this, [this] {
            result_ = {std::nullopt, true};
            accept();
        });
    }
    buttons->addStretch(1);
    cancel_ = dialogButton(QStringLiteral("Cancel"), buttons, this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    if (!readOnly) {
        save_ = dialogButton(QStringLiteral("Save"), buttons, this);
        connect(save_, &QPushButton::clicked, this, &AbsenceDialog::save);
    } else {
        column->addWidget(mutedLabel(
            QStringLiteral("Approved \u2014 only someone with the \"See everyone's hours\" permission can change it."), this));
        // Runs after all the fields exist. delete_ and save_ stay null on this path, leaving
        // Cancel as the only way out, and the disabled date buttons keep the day pickers shut.
        for (QWidget* field : std::initializer_list<QWidget*>{employee_, type_, from_, to_, days_, hours_, status_, note_})
            field->setEnabled(false);
    }
    column->addLayout(buttons);

    connect(type_, &QComboBox::currentIndexChanged, this, &AbsenceDialog::showChoices);
    connect(employee_, &QComboBox::currentIndexChanged, this, &AbsenceDialog::showChoices);
    // The connections above do not fire for values set before them, so the date buttons, the type
    // hint and the hours box get their first state here.
    showDays();
    showChoices();
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so 5 and below are weekdays. Friday 7 March
// 2025 to Monday 10 March 2025 visits four days and counts 2. Public holidays are counted like
// other weekdays.
int AbsenceDialog::workingDaysBetween(const QDate& first, const QDate& last)
{
    int count = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            ++count;
    }
    return count;
}

bool AbsenceDialog::tracksHours(const Employee& employee)
{
    return !employee.contractedDaysPerWeek || *employee.contractedDaysPerWeek <= 0;
}

// The pointer leads into setup_.employees, so it holds only while that list is unchanged.
const Employee* AbsenceDialog::selectedEmployee() const
{
    const QString id = employee_->currentData().toString();
    for (const Employee& employee : setup_.employees) {
        if (employee.id == id)
            return &employee;
    }
    return nullptr;
}

void AbsenceDialog::pickedFrom(const QDate& day) { picked(day, true); }

void AbsenceDialog::pickedTo(const QDate& day) { picked(day, false); }

// The day just picked wins, and the other end moves to it when the two would cross. With 10 to 14
// March 2025, picking 20 March as From gives 20 to 20 March and, unless a figure was typed, 1
// working day; picking 5 March as To gives 5 to 5 March.
void AbsenceDialog::picked(const QDate& day, bool isFrom)
{
    (isFrom ? fromDay_ : toDay_) = day;
    if (toDay_ < fromDay_)
        (isFrom ? toDay_ : fromDay_) = day;
    if (!daysByHand_)
        days_->setText(atMostOneDecimal(workingDaysBetween(fromDay_, toDay_)));
    showDays();
}

// The calendar is limited by today and not by the other day, so a From later than To can be
// picked; picked then moves To.
AbsenceDayPicker* AbsenceDialog::pickFrom()
{
    return pickAbsenceDay(this, QStringLiteral("First day away"), fromDay_, setup_.clock().date(),
        [dialog = QPointer<AbsenceDialog>(this)](QDate day) {
            if (dialog)
                dialog->pickedFrom(day);
        });
}

AbsenceDayPicker* AbsenceDialog::pickTo()
{
    return pickAbsenceDay(this, QStringLiteral("Last day away"), toDay_, setup_.clock().date(),
        [dialog = QPointer<AbsenceDialog>(this)](QDate day) {
            if (dialog)
                dialog->pickedTo(day);
        });
}

void AbsenceDialog::showDays()
{
    from_->setText(dayFieldText(fromDay_));
    to_->setText(dayFieldText(toDay_));
}

void AbsenceDialog::showChoices()
{
    const bool holiday = AbsenceType(type_->currentIndex()) == AbsenceType::holiday;
    typeHint_->setText(holiday ? QStringLiteral("Comes off the holiday entitlement")
                               : QStringLiteral("Does not affect holiday entitlement"));
    const Employee* employee = selectedEmployee();
    hoursBox_->setVisible(employee && tracksHours(*employee));
    // Depends on the type and the text alone. For staff kept in days the warning stays out of
    // sight because the box around it is hidden.
    hoursWarning_->setVisible(holiday && !typedNumber(hours_->text()));
}

// Without an employee nothing is saved and the dialog stays open. A days field that holds no
// number is saved as 0.
void AbsenceDialog::save()
{
    const Employee* employee = selectedEmployee();
    if (!employee)
        return;
    const std::optional<Absence>& editing = setup_.editing;
    Absence absence;
    absence.id = editing ? editing->id : Absence::newId();
    absence.employeeId = employee->id;
    absence.type = AbsenceType(type_->currentIndex());
    // Both ends are stored as local midnight at the start of their day, so a one-day absence has
    // equal start and end.
    absence.startDate = QDateTime(fromDay_, QTime(0, 0));
    absence.endDate = QDateTime(toDay_, QTime(0, 0));
    // A figure shown as it was keeps what was stored: the field shows one decimal.
    absence.days = editing && days_->text() == initialDaysText_ ? editing->days : typedNumber(days_->text()).value_or(0);
    // Hours stay unset for staff kept in days, even if the edited absence had some. The stored
    // figure is kept only for the same employee with the text untouched: 7.25 hours survive a
    // change of note, but choosing another employee reads the field afresh.
    if (tracksHours(*employee)) {
        absence.hours = editing && editing->employeeId == employee->id && hours_->text() == initialHoursText_
            ? editing->hours
            : typedNumber(hours_->text());
    }
    absence.status = AbsenceStatus(status_->currentData().toInt());
    const QString note = note_->toPlainText().trimmed();
    // An emptied or blank field leaves the note unset, so clearing the text removes a stored note.
    if (!note.isEmpty())
        absence.note = note;
    // The current recorder replaces the earlier name; with nobody selected, an edit keeps the name
    // it had.
    absence.recordedByName = setup_.recorderName ? setup_.recorderName : (editing ? editing->recordedByName : std::nullopt);
    absence.lastUpdated = setup_.clock();
    result_ = {absence, false};
    accept();
}

} // namespace ravelin::staff
