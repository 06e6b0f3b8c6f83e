#pragma once

#include "models/accounts/app_role.h"
#include "models/accounts/app_user.h"
#include "state/subscription.h"

#include <QWidget>

#include <optional>

class QTabWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::auth {

// "Users & Roles" ("/admin/users"): the store's staff users and roles as cards, each
// opening its sheet, with a button to add one of each.
class UserManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserManagementScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    void openUserSheet(std::optional<AppUser> user);
    void openRoleSheet(std::optional<AppRole> role);

private:
    QWidget* buildTab(QVBoxLayout** list, const QString& addName, const QString& addTip);
    void rebuildUsers();
    void rebuildRoles();

    state::ProviderContainer& container_;
    QTabWidget* tabs_ = nullptr;
    QVBoxLayout* users_ = nullptr;
    QVBoxLayout* roles_ = nullptr;
    state::Subscription usersWatch_;
    state::Subscription rolesWatch_;
};

} // namespace ravelin::auth
