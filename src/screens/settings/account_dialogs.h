#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <memory>

class QPushButton;

namespace ravelin::platform {
class AuthService;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::settings {

// Changes the signed-in account's e-mail address after checking its password. In the
// cloud a verification link goes to the new address, which takes effect when it is
// followed; the embedded service changes it at once, and the dialog says so. It stays
// open with what was typed and the reason under the password when the change fails.
class ChangeEmailDialog : public QDialog {
    Q_OBJECT
public:
    ChangeEmailDialog(std::shared_ptr<platform::AuthService> auth, QWidget* parent = nullptr);

    ui::FormField* newEmail() const { return newEmail_; }
    ui::FormField* password() const { return password_; }
    ui::BusyButton* sendButton() const { return send_; }
    // The message to show once the change has been made or sent.
    static QString doneMessage(const platform::AuthService& auth, const QString& newEmail);

signals:
    void changed(const QString& newEmail);

private:
    void save();
    QCoro::Task<> run(QString newEmail, QString password);

    std::shared_ptr<platform::AuthService> auth_;
    ui::FormField* newEmail_ = nullptr;
    ui::FormField* password_ = nullptr;
    ui::BusyButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Changes the signed-in account's password after checking the current one; the new
// one is typed twice and has at least 6 characters. Values are taken as typed.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumLength = 6;

    ChangePasswordDialog(std::shared_ptr<platform::AuthService> auth, QWidget* parent = nullptr);

    ui::FormField* currentPassword() const { return current_; }
    ui::FormField* newPassword() const { return new_; }
    ui::FormField* confirmation() const { return confirmation_; }
    ui::BusyButton* changeButton() const { return change_; }

signals:
    void changed();

private:
    void save();
    QCoro::Task<> run(QString current, QString next);

    std::shared_ptr<platform::AuthService> auth_;
    ui::FormField* current_ = nullptr;
    ui::FormField* new_ = nullptr;
    ui::FormField* confirmation_ = nullptr;
    ui::BusyButton* change_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ravelin::settings
