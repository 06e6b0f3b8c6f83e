#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::settings {

class ChangeEmailDialog;
class ChangePasswordDialog;

// The shop's organisation, shown to an administrator only (read from the account's
// membership): the invite code staff type on a new device, which can be replaced by a
// new one; and the signed-in account, whose e-mail address and password can be
// changed.
class OrganisationAccountSection : public QWidget {
    Q_OBJECT
public:
    explicit OrganisationAccountSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    QWidget* organisation() const { return organisation_; }
    QLabel* inviteCode() const { return code_; }
    QToolButton* copyCodeButton() const { return copyCode_; }
    ui::BusyButton* regenerateButton() const { return regenerate_; }
    QLineEdit* signedInEmail() const { return email_; }
    QPushButton* changePasswordButton() const { return changePassword_; }
    QPushButton* changeEmailButton() const { return changeEmail_; }
    // The account's role as read from its membership; none until read.
    const std::optional<QString>& role() const { return role_; }

    // Open the dialogs and return at once.
    ChangeEmailDialog* showChangeEmailDialog();
    ChangePasswordDialog* showChangePasswordDialog();

private:
    QCoro::Task<> loadOrganisation();
    void regenerateInviteCode();
    QCoro::Task<> runRegenerate(QString storeId);
    void showInviteCode(const std::optional<QString>& code);
    void showSignedInEmail();

    state::ProviderContainer& container_;
    std::optional<QString> storeId_;
    std::optional<QString> role_;
    std::optional<QString> inviteCode_;
    QWidget* organisation_ = nullptr;
    QLabel* code_ = nullptr;
    QToolButton* copyCode_ = nullptr;
    ui::BusyButton* regenerate_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPushButton* changePassword_ = nullptr;
    QPushButton* changeEmail_ = nullptr;
};

} // namespace ravelin::settings
