#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// The registration page ("/register"). A new account is signed in at once and the
// router moves on to organisation setup. The name is asked for but kept nowhere.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    RegisterScreen(state::ProviderContainer& container, std::function<void(const QString&)> navigate,
        QWidget* parent = nullptr);

private:
    bool validate();
    void submit();
    QCoro::Task<> createAccount(QString email, QString password);

    state::ProviderContainer& container_;
    std::function<void(const QString&)> navigate_;
    ui::FormField* name_ = nullptr;
    ui::FormField* email_ = nullptr;
    ui::FormField* password_ = nullptr;
    ui::FormField* confirm_ = nullptr;
    ui::BusyButton* submit_ = nullptr;
};

} // namespace ravelin::auth
