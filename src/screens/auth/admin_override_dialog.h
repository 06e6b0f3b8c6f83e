#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// Selects the administrator (or the first staff user) once the sign-in account's
// password has been proved again; for a device where no PIN works.
class AdminOverrideDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kGranted =
        QStringLiteral("Admin override granted. Set a PIN in Users & Roles to secure your account.");
    // On a store without an Admin staff user the session is granted Admin until one exists.
    static inline const QString kGrantedWithoutAdmin =
        QStringLiteral("Admin override granted. No Admin user exists yet: add one with a PIN in Users & Roles.");

    // The dialog's line above the password field, naming the account it asks for.
    static QString promptFor(state::ProviderContainer& container);

    explicit AdminOverrideDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::FormField* passwordField() const { return password_; }
    ui::BusyButton* overrideButton() const { return override_; }

    void confirm();

private:
    QCoro::Task<> run(QString password);
    void setBusy(bool busy);

    state::ProviderContainer& container_;
    ui::FormField* password_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ui::BusyButton* override_ = nullptr;
};

} // namespace ravelin::auth
