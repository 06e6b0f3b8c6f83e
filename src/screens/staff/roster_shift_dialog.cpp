/*
 * Edits one employee's shift on one day and leaves the outcome in result_ for the caller. The
 * start and end are held as minutes of the day, and an end that isn't after the start is taken to
 * fall on the next day. Each change of a time or of the break goes through showTimes, which
 * redraws the buttons and the planned hours. Save checks the break first, Delete skips that check,
 * and Cancel closes without writing a result.
 */
#include "screens/staff/roster_shift_dialog.h"

#include "design/widgets/theme.h"
#include "screens/staff/staff_look.h"
#include "screens/staff/staff_time_picker.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace ravelin::staff {

namespace {

constexpr int kShiftDayMinutes = 24 * 60;

QWidget* timeField(const QString& caption, QPushButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::plainLabel(caption, box));
    // The button's own text is just a time, so the caption is what tells a screen reader which
    // time it is.
    button->setAccessibleName(caption);
    column->addWidget(button);
    return box;
}

} // namespace

RosterShiftDialog::RosterShiftDialog(const QString& employeeName, const QDateTime& day,
    const std::optional<RosterShift>& existing, const ShopHoursConfig& shopHours, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("rosterShiftDialog"));
    setWindowTitle(employeeName);
    setMinimumWidth(340);
    // Qt numbers the days from 1 for Monday to 7 for Sunday, and the shop hours are looked up by
    // that number.
    const int weekday = day.date().dayOfWeek();
    const auto stored = shopHours.days.constFind(weekday);
    // An existing shift comes before the shop's hours; with neither, the members keep their
    // initial values. Hours stored for a closed day are still used as a starting point.
    if (existing) {
        startOfDay_ = existing->startMinute;
        // Brings an end past midnight back to a minute of the day: 1560 becomes 120, or 02:00.
        // Adding a day before the second remainder keeps a negative value in range too.
        endOfDay_ = ((existing->endMinute % kShiftDayMinutes) + kShiftDayMinutes) % kShiftDayMinutes;
    } else if (stored != shopHours.days.cend()) {
        startOfDay_ = stored->openMinutes;
        endOfDay_ = stored->closeMinutes;
    }
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(employeeName, this));
    column->addWidget(mutedLabel(britishLocale().toString(day.date(), QStringLiteral("dddd d MMMM")), this));
    // This only informs: a shift can still be saved on a closed day.
    if (stored != shopHours.days.cend() && !stored->isOpen) {
        closed_ = ui::plainLabel(QStringLiteral("The shop is set as closed on this day (Settings \u2192 Shop)."), this);
        closed_->setObjectName(QStringLiteral("shopClosedLine"));
        closed_->setStyleSheet(design::errorTextStyle(closed_->palette()));
        column->addWidget(closed_);
    }
    auto* times = new QHBoxLayout;
    start_ = new QPushButton(this);
    end_ = new QPushButton(this);
    times->addWidget(timeField(QStringLiteral("Start"), start_, this));
    times->addWidget(timeField(QStringLiteral("End"), end_, this));
    column->addLayout(times);
    break_ = new ui::FormField(QStringLiteral("Unpaid break (minutes)"), ui::FormField::Echo::Normal, this);
    break_->edit()->setPlaceholderText(QStringLiteral("e.g. 30"));
    break_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // No break leaves the field empty so the example shows, and readBreak takes an empty field as
    // 0.
    if (existing && existing->breakMinutes > 0)
        break_->setText(QString::number(existing->breakMinutes));
    column->addWidget(break_);
    planned_ = ui::plainLabel({}, this);
    planned_->setObjectName(QStringLiteral("plannedLine"));
    column->addWidget(planned_);

    auto* buttons = new QHBoxLayout;
    if (existing) {
        delete_ = dialogButton(QStringLiteral("Delete"), buttons, this);
        delete_->setStyleSheet(design::errorTextStyle(delete_->palette()));
        connect(delete_, &QPushButton::clicked, this, [this] {
            // The last value marks a deletion. The break is given as 0 without reading the field,
            // so a mistyped break can't block deleting.
            result_ = ShiftResult{startOfDay_, endMinute(), 0, true};
            accept();
        });
    }
    buttons->addStretch(1);
    cancel_ = dialogButton(QStringLiteral("Cancel"), buttons, this);
    save_ = dialogButton(QStringLiteral("Save"), buttons, this);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &RosterShiftDialog::submit);
    connect(break_->edit(), &QLineEdit::returnPressed, this, &RosterShiftDialog::submit);
    // Connected once the break is filled in and planned_ exists, since showTimes writes to that
    // label.
    connect(break_->edit(), &QLineEdit::textChanged, this, &RosterShiftDialog::showTimes);
    connect(start_, &QPushButton::clicked, this, &RosterShiftDialog::pickStart);
    connect(end_, &QPushButton::clicked, this, &RosterShiftDialog::pickEnd);
    showTimes();
}

QLineEdit* RosterShiftDialog::breakField() const { return break_->edit(); }

QString RosterShiftDialog::error() const { return break_->error(); }

// From 22:00 (1320) to 02:00 (120) the end becomes 1560, a shift of 240 minutes. Equal times mean
// a full day of 1440 minutes, not an empty shift.
int RosterShiftDialog::endMinuteOf(int startOfDay, int endOfDay)
{
    return endOfDay > startOfDay ? endOfDay : endOfDay + kShiftDayMinutes;
}

// Gives the minutes, or the message to show under the field.
std::variant<int, QString> RosterShiftDialog::readBreak(const QString& text, int startMinute, int endMinute)
{
    const QString typed = text.trimmed();
    qint64 minutes = 0;
    if (!typed.isEmpty()) {
        // Signs and decimals are refused here; toLongLong alone would let "+5" or "-5" through.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(typed).hasMatch())
            return QStringLiteral("Break must be a whole number of minutes");
        bool ok = false;
        minutes = typed.toLongLong(&ok);
        // Only digits get this far, so a failure means the number is too large. The largest value
        // then leads to the message about the shift's length.
        if (!ok)
            minutes = std::numeric_limits<qint64>::max();
    }
    // A break as long as the shift is refused as well: from 540 to 1020, 480 fails and 479 passes.
    // What passes is below an int difference, so the cast below loses nothing.
    if (minutes >= endMinute - startMinute)
        return QStringLiteral("The break is longer than the shift");
    return int(minutes);
}

void RosterShiftDialog::setStart(int minuteOfDay)
{
    startOfDay_ = minuteOfDay;
    showTimes();
}

void RosterShiftDialog::setEnd(int minuteOfDay)
{
    endOfDay_ = minuteOfDay;
    showTimes();
}

StaffTimePicker* RosterShiftDialog::pickStart()
{
    // The callback holds a guarded pointer, so a time picked after the dialog is gone is dropped.
    // pickEnd does the same.
    return pickTime(this, QStringLiteral("Start"), startOfDay_,
        [dialog = QPointer<RosterShiftDialog>(this)](int minutes) {
            if (dialog)
                dialog->setStart(minutes);
        });
}

StaffTimePicker* RosterShiftDialog::pickEnd()
{
    return pickTime(this, QStringLiteral("End"), endOfDay_, [dialog = QPointer<RosterShiftDialog>(this)](int minutes) {
        if (dialog)
            dialog->setEnd(minutes);
    });
}

void RosterShiftDialog::showTimes()
{
    start_->setText(clockText(startOfDay_));
    end_->setText(clockText(endOfDay_));
    const int end = endMinute();
    bool ok = false;
    // Text that isn't a number counts as no break while the user is typing; the error appears only
    // on saving. From 1320 to 1560 with 30 typed, the line shows (240 - 30) / 60, or 3.5 hours.
    const int typedBreak = break_->text().trimmed().toInt(&ok);
    const int breakMinutes = ok ? typedBreak : 0;
    QString text = QStringLiteral("Planned: ") + twoDecimals((end - startOfDay_ - breakMinutes) / 60.0) + QLatin1Char('h');
    // An end of exactly 1440 is midnight and doesn't count as the next morning.
    const bool nextMorning = end > kShiftDayMinutes;
    if (nextMorning)
        text += QStringLiteral("  \u00b7  finishes the next morning");
    planned_->setText(text);
    // Starting from the dialog's own palette each time removes the info colour once the end is
    // back on the same day.
    QPalette colours = palette();
    if (nextMorning)
        colours.setColor(QPalette::WindowText, toneForeground(this, StatusTone::info));
    planned_->setPalette(colours);
}

void RosterShiftDialog::submit()
{
    const int end = endMinute();
    const std::variant<int, QString> read = readBreak(break_->text(), startOfDay_, end);
    // On a bad break the dialog stays open with the message at the field, and result_ is left as
    // it was.
    if (const QString* message = std::get_if<QString>(&read)) {
        break_->setError(*message);
        return;
    }
    // Set before accept, so that the result is there for whatever reacts to the dialog being
    // accepted.
    result_ = ShiftResult{startOfDay_, end, std::get<int>(read), false};
    accept();
}

} // namespace ravelin::staff
