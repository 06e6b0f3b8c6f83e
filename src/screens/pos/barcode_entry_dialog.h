#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ravelin::pos {

// "Enter barcode": one field, focused at once, with "Cancel" and "Look up". Enter or
// "Look up" accepts with the field's text trimmed, only when that is not empty, so a
// keyboard-wedge scanner that types a code and then Enter completes it by itself.
class BarcodeEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarcodeEntryDialog(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* lookUpButton() const { return lookUp_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The trimmed code once accepted.
    const QString& code() const { return code_; }

private:
    void submit();

    QLineEdit* field_ = nullptr;
    QPushButton* lookUp_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString code_;
};

} // namespace ravelin::pos
