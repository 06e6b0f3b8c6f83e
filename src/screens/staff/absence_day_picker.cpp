/*
 * Asks for one calendar day in a dialog. Activating a day in the calendar and pressing OK both end
 * in choose, which emits the day and then accepts; Cancel rejects without emitting, so a caller's
 * callback runs only for a chosen day.
 */
#include "screens/staff/absence_day_picker.h"

#include "widgets/plain_label.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::staff {

AbsenceDayPicker::AbsenceDayPicker(const QString& helpText, const QDate& initial, const QDate& today, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("absenceDayPicker"));
    setWindowTitle(helpText);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::plainLabel(helpText, this));
    calendar_ = new QCalendarWidget(this);
    calendar_->setDateRange(QDate(today.year() - 3, 1, 1), QDate(today.year() + 3, 1, 1));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    // Set after the range, because the calendar holds a day outside it to the nearer end: with
    // today in 2025, an initial day in 2020 shows as 1 January 2022.
    calendar_->setSelectedDate(initial);
    column->addWidget(calendar_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(calendar_, &QCalendarWidget::activated, this, &AbsenceDayPicker::choose);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(calendar_->selectedDate()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AbsenceDayPicker::choose(const QDate& day)
{
    emit picked(day);
    accept();
}

AbsenceDayPicker* pickAbsenceDay(QWidget* parent, const QString& helpText, const QDate& initial, const QDate& today,
    std::function<void(QDate)> onPicked)
{
    auto* picker = new AbsenceDayPicker(helpText, initial, today, parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The parent is the connection's context, so it must not be null: Qt refuses a null context.
    QObject::connect(picker, &AbsenceDayPicker::picked, parent, std::move(onPicked));
    picker->open();
    return picker;
}

} // namespace ravelin::staff
