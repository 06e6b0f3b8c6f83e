/*
 * Builds the account page as one column from top to bottom and handles sign-out and the taps on
 * the footer's version line. The child sections do their own work with the shared container; the
 * tab passes on what the settings screen must act on, a finished pull and a press of the e-mail
 * log button, as its own signals. Signing out and switching test builds are started as detached
 * tasks, so neither handler waits for the result.
 */
#include "screens/settings/account_tab.h"

#include "design/widgets/about_footer.h"
#include "platform/detached_task.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "screens/settings/app_version_section.h"
#include "screens/settings/cloud_config_tools.h"
#include "screens/settings/organisation_account_section.h"
#include "screens/settings/settings_controls.h"
#include "design/widgets/material_icon.h"
#include "update_checker/update_providers.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// The one colour name fills both places marked %1, so text and border match. The sheet also sets
// the padding, because a styled border replaces the button's native frame.
void paintInErrorColour(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %1;border-radius:4px;padding:6px 16px;}")
                              .arg(errorColour().name()));
}

} // namespace

AccountTab::AccountTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new AppVersionSection(container_, this));
    column->addWidget(divider(this));

    column->addWidget(heading(QStringLiteral("Cloud configuration"), this));
    column->addWidget(bodyText(
        QStringLiteral("Shopify credentials, branding, locations and POS settings now sync automatically across your "
                       "devices whenever they change. These buttons are a manual force-sync — Upload pushes this "
                       "device's settings now; Pull overwrites local settings from the cloud (handy for a first-time "
                       "seed or to recover a device)."),
        this));
    // The role is looked up when the tools ask for it, not now: organisation_ is still null here,
    // as its section is built further down to keep the column's order. Until then the answer is no
    // role.
    tools_ = new CloudConfigTools(
        container_, [this] { return organisation_ ? organisation_->role() : std::nullopt; }, this);
    connect(tools_, &CloudConfigTools::pulled, this, &AccountTab::pulled);
    column->addWidget(tools_);
    QPushButton* emailLog = outlinedButton(QStringLiteral("Email log"), QStringLiteral("mail_outline"), this);
    emailLog->setObjectName(QStringLiteral("emailLogButton"));
    connect(emailLog, &QPushButton::clicked, this, &AccountTab::emailLogRequested);
    column->addWidget(emailLog, 0, Qt::AlignLeft);
    column->addWidget(divider(this));

    // The organisation's invite code (admins only), the signed-in e-mail address and
    // the password and e-mail changes.
    organisation_ = new OrganisationAccountSection(container_, this);
    column->addWidget(organisation_);

    column->addWidget(divider(this));
    signOut_ = outlinedButton(QStringLiteral("Sign out"), QString(), this);
    signOut_->setObjectName(QStringLiteral("signOutButton"));
    signOut_->setIcon(ui::materialIcon(QStringLiteral("logout"), errorColour(), 18));
    paintInErrorColour(signOut_);
    connect(signOut_, &QPushButton::clicked, this, &AccountTab::askSignOut);
    column->addWidget(signOut_, 0, Qt::AlignHCenter);

    column->addWidget(divider(this));
    column->addWidget(new design::QuenbyAboutFooter(supportAddress(container_), [this] { onFooterVersionTap(); }, this));
}

void AccountTab::onFooterVersionTap()
{
    // The present setting goes in with each tap because the same tap means different things: it
    // counts towards turning test builds on, or turns them off.
    const std::shared_ptr<UpdateService> updates = container_.read(updateServiceProvider);
    const FooterVersionTaps::Outcome outcome = footerTaps_.tap(updates->state().testBuildsEnabled);
    // The two parts of the outcome are independent: a tap may change the setting, show a message,
    // do both or do neither. The message does not wait for the detached change to finish.
    if (outcome.setTestBuilds)
        platform::startDetached(updates->setTestBuildsEnabled(*outcome.setTestBuilds), QStringLiteral("test-builds"));
    if (outcome.message)
        ui::showTransientMessage(this, *outcome.message, ui::MessageTone::Normal, outcome.messageMs);
}

QDialog* AccountTab::askSignOut()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    // The dialog deletes itself once closed, so a caller may use the returned pointer only while
    // it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Sign out?"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading(QStringLiteral("Sign out?"), dialog));
    layout->addWidget(bodyText(QStringLiteral("You will need to sign in again to use the app."), dialog));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setFlat(true);
    // Push buttons in a dialog are auto-default, so without this Enter could press Cancel.
    cancel->setAutoDefault(false);
    QPushButton* confirm = filledButton(QStringLiteral("Sign out"), QString(), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Escape and closing the window reject the dialog and never get here. With the tab as context,
    // the connection also ends if the tab is destroyed first.
    connect(dialog, &QDialog::accepted, this, [this] {
        platform::startDetached(container_.notifier(authNotifierProvider).signOut(), QStringLiteral("sign-out"));
    });
    dialog->open();
    return dialog;
}

} // namespace ravelin::settings
