#pragma once

#include "models/accounts/app_role.h"
#include "models/accounts/app_user.h"
#include "state/subscription.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// Adds a staff user or edits one: name, role, PIN, active. The last active Admin
// user can be neither deactivated nor deleted here, and a new user of a store without
// an Admin user is an Admin; the rules are evaluated again whenever the staff users
// or the roles change. Every save and delete is checked again against the users as
// stored when it is written, so a role change, or another device's change, that would
// leave the store without an active Admin is refused beside the role field.
class UserEditSheet : public QDialog {
    Q_OBJECT
public:
    static inline const QString kAdminFirstNote =
        QStringLiteral("The store has no Admin user yet, so this user will be an Admin.");

    UserEditSheet(state::ProviderContainer& container, std::optional<AppUser> user, QWidget* parent = nullptr);

    ui::FormField* nameField() const { return name_; }
    QComboBox* roleBox() const { return role_; }
    // "Select a role", or why the save or delete was refused: the store needs an Admin.
    QLabel* roleError() const { return roleError_; }
    // Shown while a new user must be an Admin (the picker then offers that role alone).
    QLabel* roleNote() const { return roleNote_; }
    ui::FormField* pinField() const { return pin_; }
    ui::FormField* confirmField() const { return confirm_; }
    QPushButton* changePinButton() const { return changePin_; }
    QPushButton* cancelPinChangeButton() const { return cancelPinChange_; }
    QCheckBox* activeSwitch() const { return active_; }
    QLabel* activeNote() const { return activeNote_; }
    ui::BusyButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* deleteNote() const { return deleteNote_; }

private:
    void refresh();
    void fillRoles(const QList<AppRole>& roles);
    void fitHeightToNotes();
    void showPinFields(bool shown);
    bool pinFieldsShown() const;
    void submit();
    QCoro::Task<> save(QString pin);
    void confirmDelete();
    // Shows a refusal of the store-wide rules beside the role field; false for others.
    bool showRefusal(const std::exception_ptr& failure);
    QCoro::Task<> remove();

    state::ProviderContainer& container_;
    std::optional<AppUser> user_;
    QString roleId_;
    ui::FormField* name_ = nullptr;
    QComboBox* role_ = nullptr;
    QLabel* roleError_ = nullptr;
    QLabel* roleNote_ = nullptr;
    ui::FormField* pin_ = nullptr;
    ui::FormField* confirm_ = nullptr;
    QPushButton* changePin_ = nullptr;
    QPushButton* cancelPinChange_ = nullptr;
    QCheckBox* active_ = nullptr;
    QLabel* activeNote_ = nullptr;
    ui::BusyButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* deleteNote_ = nullptr;
    state::Subscription users_;
    state::Subscription roles_;
};

} // namespace ravelin::auth
