#pragma once

#include "state/provider_container.h"
#include "update_checker/version_taps.h"

#include <QWidget>

class QDialog;
class QPushButton;

namespace ravelin::settings {

// The last tab: the version, the manual sync of the store configuration, the
// diagnostics, the e-mail log's button, the organisation, the signed-in cloud
// account and signing out.
class AccountTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* signOutButton() const { return signOut_; }
    // Asks "Sign out?" and returns at once; only "Sign out" signs the account out.
    QDialog* askSignOut();

signals:
    // "Email log" was pressed; the settings screen opens the log as a page.
    void emailLogRequested();

private:
    // A tap on the about footer's version line: five in a row turn test builds on,
    // one turns them off again.
    void onFooterVersionTap();

    state::ProviderContainer& container_;
    QPushButton* signOut_ = nullptr;
    FooterVersionTaps footerTaps_;
};

} // namespace ravelin::settings
