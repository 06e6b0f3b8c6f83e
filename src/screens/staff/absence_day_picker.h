#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCalendarWidget;

namespace ravelin::staff {

// A calendar day to pick, with a line saying what it is for ("First day away"), from
// 1 January three years before the current year to 1 January three years after it.
// Opened without waiting; it goes when it closes.
class AbsenceDayPicker : public QDialog {
    Q_OBJECT
public:
    AbsenceDayPicker(const QString& helpText, const QDate& initial, const QDate& today, QWidget* parent);

    QCalendarWidget* calendar() const { return calendar_; }
    // Picks the day, as a double click on it does.
    void choose(const QDate& day);

signals:
    void picked(const QDate& day);

private:
    QCalendarWidget* calendar_ = nullptr;
};

// Opens the picker; onPicked runs with the day chosen, while the parent lives.
AbsenceDayPicker* pickAbsenceDay(QWidget* parent, const QString& helpText, const QDate& initial, const QDate& today,
    std::function<void(QDate)> onPicked);

} // namespace ravelin::staff
