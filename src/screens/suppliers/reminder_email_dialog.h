#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::suppliers {

// Asks for the address of the weekly due-diligence reminder. Save closes with the
// field's text trimmed when it is empty (the reminder off) or one address; anything
// else keeps the dialog open with "Enter one e-mail address.". Cancel gives nothing.
class ReminderEmailDialog : public QDialog {
    Q_OBJECT
public:
    ReminderEmailDialog(const QString& stored, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* problem() const { return problem_; }
    QString address() const;

private:
    void save();

    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace ravelin::suppliers
