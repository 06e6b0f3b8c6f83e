#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QCheckBox;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// The sign-in page ("/login"). Signing in moves nothing itself: the router follows
// the sign-in status.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRememberedEmailKey = QStringLiteral("login_remembered_email");

    LoginScreen(state::ProviderContainer& container, std::function<void(const QString&)> navigate,
        QWidget* parent = nullptr);

private:
    void prefill();
    void submit();
    QCoro::Task<> signIn(QString email, QString password);

    state::ProviderContainer& container_;
    std::function<void(const QString&)> navigate_;
    ui::FormField* email_ = nullptr;
    ui::FormField* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    ui::BusyButton* submit_ = nullptr;
};

} // namespace ravelin::auth
