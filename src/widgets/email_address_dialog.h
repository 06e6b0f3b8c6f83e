#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ravelin::ui {

// Asks for the one address a receipt or gift card goes to. Send (or Enter) gives the
// field's text trimmed; Cancel gives nothing.
class EmailAddressDialog : public QDialog {
    Q_OBJECT
public:
    EmailAddressDialog(const QString& prefill, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QString address() const;

private:
    QLineEdit* field_ = nullptr;
    QPushButton* send_ = nullptr;
};

} // namespace ravelin::ui
