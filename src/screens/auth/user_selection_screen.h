#pragma once

#include "models/accounts/app_user.h"
#include "state/subscription.h"

#include <QWidget>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::auth {

// Staff selection ("/user-select"): the active staff users as tiles, each opening the
// PIN dialog, and the administrator override. Selecting a user is all it does; the
// router then leaves the page.
class UserSelectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserSelectionScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuildTiles();
    void openPin(const AppUser& user);
    void openOverride();

    state::ProviderContainer& container_;
    QWidget* tiles_ = nullptr;
    QVBoxLayout* tileRows_ = nullptr;
    state::Subscription users_;
};

} // namespace ravelin::auth
