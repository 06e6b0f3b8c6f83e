#pragma once

#include "screens/settings/pulled_settings.h"
#include "state/provider_container.h"
#include "update_checker/version_taps.h"

#include <QWidget>

class QDialog;
class QPushButton;

namespace ravelin::settings {

class CloudConfigTools;
class OrganisationAccountSection;

// The last tab: the version, the manual sync of the store configuration, the
// diagnostics, the e-mail log's button, the organisation, the signed-in cloud
// account and signing out.
class AccountTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    CloudConfigTools* cloudTools() const { return tools_; }
    OrganisationAccountSection* organisation() const { return organisation_; }
    QPushButton* signOutButton() const { return signOut_; }
    // Asks "Sign out?" and returns at once; only "Sign out" signs the account out.
    QDialog* askSignOut();

signals:
    // "Email log" was pressed; the settings screen opens the log as a page.
    void emailLogRequested();
    // A pull from the cloud succeeded; the screen's fields take the stored values.
    void pulled(const PulledSettings& settings);

private:
    // A tap on the about footer's version line: five in a row turn test builds on,
    // one turns them off again.
    void onFooterVersionTap();

    state::ProviderContainer& container_;
    CloudConfigTools* tools_ = nullptr;
    OrganisationAccountSection* organisation_ = nullptr;
    QPushButton* signOut_ = nullptr;
    FooterVersionTaps footerTaps_;
};

} // namespace ravelin::settings
