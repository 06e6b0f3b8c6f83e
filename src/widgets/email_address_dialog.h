#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::ui {

// Asks for the one address a receipt or gift card goes to. Send (or Enter) gives the
// field's text trimmed; Cancel gives nothing.
class EmailAddressDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog says and what it accepts: Send with an address the check refuses
    // shows the check's message and keeps the dialog open.
    struct Wording {
        QString title;
        QString intro; // none when empty
        std::function<std::optional<QString>(const QString&)> check;
    };

    EmailAddressDialog(const QString& prefill, QWidget* parent);
    EmailAddressDialog(const QString& prefill, QWidget* parent, Wording wording);

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QString address() const;
    QLabel* problem() const { return problem_; }

private:
    void send();

    Wording wording_;
    QLineEdit* field_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* send_ = nullptr;
};

} // namespace ravelin::ui
