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
