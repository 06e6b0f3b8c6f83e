/*
 * Asks for a time of day in a dialog that opens without blocking, and passes the answer to a
 * callback as minutes after midnight once the user accepts.
 */
#include "screens/staff/staff_time_picker.h"

#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

} // namespace

StaffTimePicker::StaffTimePicker(const QString& helpText, int minutes, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("staffTimePicker"));
    setWindowTitle(helpText);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::plainLabel(helpText, this));
    // QTime is invalid outside 0 to 23 hours, so the value is first brought into one day: 1500
    // becomes 60 and shows 01:00, and -30 becomes 1410 and shows 23:30.
    const int ofDay = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    time_ = new QTimeEdit(QTime(ofDay / 60, ofDay % 60), this);
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(time_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

int StaffTimePicker::minutes() const { return time_->time().hour() * 60 + time_->time().minute(); }

StaffTimePicker* pickTime(QWidget* parent, const QString& helpText, int minutes, std::function<void(int)> onPicked)
{
    auto* picker = new StaffTimePicker(helpText, minutes, parent);
    // The picker deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Using the parent as context drops the connection when the parent is destroyed. The picker is
    // the sender, so it still exists when its minutes are read.
    QObject::connect(picker, &QDialog::accepted, parent, [picker, onPicked = std::move(onPicked)] { onPicked(picker->minutes()); });
    picker->open();
    return picker;
}

} // namespace ravelin::staff
