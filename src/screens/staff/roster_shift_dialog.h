#pragma once

#include "models/people/roster_shift.h"
#include "models/people/shop_hours_config.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <optional>
#include <variant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::staff {

class StaffTimePicker;

// What the shift dialog closed with: the times and break to save, or the delete flag.
struct ShiftResult {
    int startMinute = 0;
    int endMinute = 0;
    int breakMinutes = 0;
    bool remove = false;

    bool operator==(const ShiftResult&) const = default;
};

// One shift of one person's day: its start and end (a new one at the day's shop hours,
// else 09:00 to 17:00), its unpaid break and the planned hours that follow. An end at or
// before the start finishes the next morning. Saving checks the break alone: the shop
// being closed that day, other shifts and absences stop nothing.
class RosterShiftDialog : public QDialog {
    Q_OBJECT
public:
    RosterShiftDialog(const QString& employeeName, const QDateTime& day, const std::optional<RosterShift>& existing,
        const ShopHoursConfig& shopHours, QWidget* parent);

    QPushButton* startField() const { return start_; }
    QPushButton* endField() const { return end_; }
    QLineEdit* breakField() const;
    QString error() const;
    QLabel* plannedLine() const { return planned_; }
    // The closed-day line; null when the shop is open that day.
    QLabel* closedLine() const { return closed_; }
    // Null for a new shift.
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::optional<ShiftResult>& shiftResult() const { return result_; }

    int startMinute() const { return startOfDay_; }
    // The end as minutes after the day's midnight: past 1440 when it is at or before the start.
    int endMinute() const { return endMinuteOf(startOfDay_, endOfDay_); }
    // What a time picked for the start or the end does.
    void setStart(int minuteOfDay);
    void setEnd(int minuteOfDay);
    StaffTimePicker* pickStart();
    StaffTimePicker* pickEnd();

    static int endMinuteOf(int startOfDay, int endOfDay);
    // The break's minutes, or the message that refuses the text for that shift.
    static std::variant<int, QString> readBreak(const QString& text, int startMinute, int endMinute);

private:
    void showTimes();
    void submit();

    int startOfDay_ = 540;
    int endOfDay_ = 1020;
    QPushButton* start_ = nullptr;
    QPushButton* end_ = nullptr;
    ui::FormField* break_ = nullptr;
    QLabel* planned_ = nullptr;
    QLabel* closed_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<ShiftResult> result_;
};

} // namespace ravelin::staff
