#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <variant>

class QLineEdit;
class QPushButton;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::staff {

// The hours one person worked on one day, typed by hand: titled with their name and the
// day, the field starting at the day's hours (empty when none). Enter or "Save" accepts
// with the hours read, a blank field as 0 (the day cleared); a text that is not a
// number of 0 to 24 stays with its message under the field.
class StaffHoursEditDialog : public QDialog {
    Q_OBJECT
public:
    StaffHoursEditDialog(const QString& employeeName, const QDateTime& day, double currentHours, QWidget* parent);

    QLineEdit* hoursField() const;
    QString error() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // What was accepted; 0 clears the day.
    double hours() const { return hours_; }

    // The hours of a typed text, or the message that refuses it.
    static std::variant<double, QString> readHours(const QString& text);

private:
    void submit();

    ui::FormField* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    double hours_ = 0;
};

} // namespace ravelin::staff
