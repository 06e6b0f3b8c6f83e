#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

namespace ravelin::orders {

// "Schedule <order>": the day to fulfil the order on or after, and an optional note.
// The day's button opens a calendar from today to 730 days ahead; a proposed day
// before today (a tasting date read from an old title) stays proposed until another
// is picked, and the calendar then opens at today. Dismissed any other way than
// "Schedule" it changes nothing.
class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleDialog(const QString& orderName, QDate proposed, const QString& note, bool fromOrder, QDate today,
        QWidget* parent = nullptr);

    QDate date() const { return date_; }
    QString note() const;

    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* scheduleButton() const { return schedule_; }
    // The calendar while it is open, or null.
    QCalendarWidget* picker() const { return picker_; }
    void pickDate();

signals:
    // "Schedule" was pressed, with the day and the trimmed note.
    void scheduled(QDate date, QString note);

private:
    void setDate(QDate date);

    QDate date_;
    QDate today_;
    QPushButton* dateButton_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* schedule_ = nullptr;
    QPointer<QCalendarWidget> picker_;
};

} // namespace ravelin::orders
