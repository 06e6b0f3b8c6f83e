/*
 * Builds the form for one day's hours and turns the typed text into a number or a refusal. Save
 * and Enter both go through submit, which hands the text to readHours: a message goes under the
 * field and leaves the dialog open, a number is kept in hours_ before the dialog accepts. Read
 * hours() only after an accepted result, because a cancelled dialog also leaves it at 0.
 */
#include "screens/staff/staff_hours_edit_dialog.h"

#include "screens/staff/staff_look.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::staff {

StaffHoursEditDialog::StaffHoursEditDialog(
    const QString& employeeName, const QDateTime& day, double currentHours, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("staffHoursEditDialog"));
    setWindowTitle(employeeName);
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(employeeName, this));
    QLabel* dayLine = mutedLabel(britishLocale().toString(day.date(), QStringLiteral("dddd d MMMM")), this);
    dayLine->setObjectName(QStringLiteral("hoursDialogDay"));
    column->addWidget(dayLine);
    field_ = new ui::FormField(QStringLiteral("Hours worked"), ui::FormField::Echo::Normal, this);
    QLineEdit* edit = field_->edit();
    edit->setPlaceholderText(QStringLiteral("e.g. 6.5"));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A day without hours starts blank, and readHours turns a blank back into 0, so saving it
    // untouched stores 0 again.
    edit->setText(currentHours > 0 ? twoDecimals(currentHours) : QString());
    column->addWidget(field_);
    column->addWidget(mutedLabel(QStringLiteral("Leave blank to clear the day"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = dialogButton(QStringLiteral("Cancel"), buttons, this);
    save_ = dialogButton(QStringLiteral("Save"), buttons, this);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &StaffHoursEditDialog::submit);
    connect(edit, &QLineEdit::returnPressed, this, &StaffHoursEditDialog::submit);
    edit->setFocus();
}

QLineEdit* StaffHoursEditDialog::hoursField() const { return field_->edit(); }

QString StaffHoursEditDialog::error() const { return field_->error(); }

std::variant<double, QString> StaffHoursEditDialog::readHours(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return 0.0;
    bool ok = false;
    const double hours = typed.toDouble(&ok);
    if (!ok || !std::isfinite(hours) || hours < 0)
        return QStringLiteral("Enter hours as a number, e.g. 6 or 6.5");
    if (hours > 24)
        return QStringLiteral("A day cannot be more than 24 hours");
    return hours;
}

void StaffHoursEditDialog::submit()
{
    const std::variant<double, QString> read = readHours(field_->text());
    if (const QString* message = std::get_if<QString>(&read)) {
        field_->setError(*message);
        return;
    }
    // Set before accept(), since whoever waits for the dialog reads hours() once it has finished.
    hours_ = std::get<double>(read);
    accept();
}

} // namespace ravelin::staff
