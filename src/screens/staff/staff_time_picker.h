#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QTimeEdit;

namespace ravelin::staff {

// A time of day to pick, with a line saying what it is for ("Opening time", "Start").
// Opened without waiting; it goes when it closes.
class StaffTimePicker : public QDialog {
    Q_OBJECT
public:
    StaffTimePicker(const QString& helpText, int minutes, QWidget* parent);

    QTimeEdit* timeEdit() const { return time_; }
    // The time shown, as minutes after midnight.
    int minutes() const;

private:
    QTimeEdit* time_ = nullptr;
};

// Opens the picker at the minute value (taken modulo a day); onPicked gets the time
// chosen as hour × 60 + minute, only when one is chosen and while the parent lives.
StaffTimePicker* pickTime(QWidget* parent, const QString& helpText, int minutes, std::function<void(int)> onPicked);

} // namespace ravelin::staff
