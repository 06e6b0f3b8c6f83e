/*
 * Shows the signed-in account and, once the membership proves to be an administrator's, the
 * store's invite code. The constructor builds everything with the organisation block hidden, then
 * starts loadOrganisation(), which fills the store id and role and reveals the block. That store
 * id is what later lets regenerateInviteCode() run. Codes from both the load and the renewal pass
 * through showInviteCode(), which keeps the label, the copy button and the stored code in step.
 * The coroutines test a QPointer after each await, since the widget may be gone by then.
 */
#include "screens/settings/organisation_account_section.h"

#include "design/widgets/material_icon.h"
#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/organisation_setup.h"
#include "providers/membership_repository_provider.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "screens/settings/account_dialogs.h"
#include "screens/settings/settings_controls.h"
#include "widgets/busy_button.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// How long the message after an e-mail change stays: it is long enough to read twice.
constexpr int kEmailMessageMs = 6000;

} // namespace

OrganisationAccountSection::OrganisationAccountSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    organisation_ = new QWidget(this);
    organisation_->setObjectName(QStringLiteral("organisation"));
    auto* block = new QVBoxLayout(organisation_);
    block->setContentsMargins(0, 0, 0, 0);
    block->addWidget(heading(QStringLiteral("Organisation"), organisation_));
    block->addWidget(bodyText(QStringLiteral("Share this invite code with staff so they can configure a new device."),
        organisation_));
    auto* codeRow = new QHBoxLayout;
    code_ = new QLabel(organisation_);
    code_->setObjectName(QStringLiteral("inviteCode"));
    code_->setTextFormat(Qt::PlainText);
    codeRow->addWidget(code_);
    copyCode_ = new QToolButton(organisation_);
    copyCode_->setToolTip(QStringLiteral("Copy invite code"));
    copyCode_->setAutoRaise(true);
    copyCode_->setIcon(ui::materialIcon(QStringLiteral("content_copy"), palette().color(QPalette::WindowText), 20));
    connect(copyCode_, &QToolButton::clicked, this, [this] {
        // Copies the stored code rather than the label's text, which may be the loading
        // placeholder.
        if (inviteCode_)
            QGuiApplication::clipboard()->setText(*inviteCode_);
    });
    codeRow->addWidget(copyCode_);
    codeRow->addStretch(1);
    block->addLayout(codeRow);
    regenerate_ = new ui::BusyButton(QStringLiteral("Regenerate invite code"), organisation_);
    regenerate_->setObjectName(QStringLiteral("regenerateInviteCode"));
    regenerate_->setFlat(true);
    regenerate_->setAutoDefault(false);
    regenerate_->setIcon(ui::materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText), 18));
    connect(regenerate_, &QPushButton::clicked, this, &OrganisationAccountSection::regenerateInviteCode);
    block->addWidget(regenerate_, 0, Qt::AlignLeft);
    block->addWidget(divider(organisation_));
    // Stays hidden until loadOrganisation() finds the administrator role, so other accounts do not
    // see the block.
    organisation_->hide();
    column->addWidget(organisation_);
    // Puts the label into its loading state and hides the copy button before the first read.
    showInviteCode(std::nullopt);

    column->addWidget(heading(QStringLiteral("Sign-in Account"), this));
    auto* emailLabel = new QLabel(QStringLiteral("Signed-in email"), this);
    emailLabel->setTextFormat(Qt::PlainText);
    column->addWidget(emailLabel);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("signedInEmail"));
    email_->setReadOnly(true);
    email_->setAccessibleName(QStringLiteral("Signed-in email"));
    emailLabel->setBuddy(email_);
    column->addWidget(email_);
    showSignedInEmail();
    auto* buttons = new QHBoxLayout;
    changePassword_ = outlinedButton(QStringLiteral("Change Password"), QStringLiteral("lock"), this);
    changeEmail_ = outlinedButton(QStringLiteral("Change Email"), QStringLiteral("email"), this);
    buttons->addWidget(changePassword_, 1);
    buttons->addWidget(changeEmail_, 1);
    column->addLayout(buttons);
    connect(changePassword_, &QPushButton::clicked, this, &OrganisationAccountSection::showChangePasswordDialog);
    connect(changeEmail_, &QPushButton::clicked, this, &OrganisationAccountSection::showChangeEmailDialog);

    // Comes last because a QCoro task runs at once up to its first suspension, and the coroutine
    // touches the widgets built above.
    platform::startDetached(loadOrganisation(), QStringLiteral("load-organisation"));
}

void OrganisationAccountSection::showSignedInEmail()
{
    const auto user = container_.read(authServiceProvider)->currentUser();
    // A dash stands for both no signed-in user and a user without an e-mail address.
    email_->setText(user && !user->email.isEmpty() ? user->email : QStringLiteral("\u2014"));
}

void OrganisationAccountSection::showInviteCode(const std::optional<QString>& code)
{
    // An empty code counts as none, so the copy button is never offered for an empty string.
    inviteCode_ = code && !code->isEmpty() ? code : std::nullopt;
    // Starts from the section's font, not the label's own, so the enlargement does not build up:
    // at 10 points the code is 18 points after the first call and still 18 after the next.
    QFont font = this->font();
    if (inviteCode_) {
        code_->setText(*inviteCode_);
        font.setPointSizeF(font.pointSizeF() * 1.8);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
        code_->setText(QStringLiteral("Loading\u2026"));
        font.setItalic(true);
        // The placeholder cannot be selected, so it is not copied in place of a code.
        code_->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    code_->setFont(font);
    copyCode_->setVisible(inviteCode_.has_value());
}

// Reads the account's membership and, for an administrator, the store's current
// code; a failure leaves the section as it was, and is logged.
QCoro::Task<> OrganisationAccountSection::loadOrganisation()
{
    QPointer self(this);
    // Taken before the first await, so that later steps need not reach the container through a
    // widget that may be gone.
    state::ProviderContainer& container = container_;
    const auto user = container.read(authServiceProvider)->currentUser();
    if (!user)
        co_return;
    try {
        const auto memberships = container.read(membershipRepositoryProvider);
        const std::optional<StoreMembership> membership = co_await memberships->membership(user->uid);
        // The widget is tested first, which keeps the member writes below from touching a
        // destroyed object. An account without a membership or store stops here with the block
        // still hidden.
        if (!self || !membership || !membership->storeId || membership->storeId->isEmpty())
            co_return;
        storeId_ = membership->storeId;
        // Kept for every account with a store, not just administrators, so role() can answer for
        // staff as well.
        role_ = membership->role;
        if (*role_ != StoreMembership::kAdmin)
            co_return;
        // Shown before the code is fetched, so an administrator sees the loading text in the
        // meantime. If no configuration comes back, that text stays.
        organisation_->show();
        const FirestoreStoreConfigRepository configuration(container.read(documentStoreProvider), *storeId_);
        const std::optional<StoreConfiguration> config = co_await configuration.read();
        if (self && config)
            showInviteCode(config->inviteCode());
    } catch (...) {
        // Uses no member, so it also works when the widget was destroyed during an await.
        platform::CrashLog::breadcrumb(
            QStringLiteral("The organisation could not be read: ") + errorMessage(std::current_exception()));
    }
}

void OrganisationAccountSection::regenerateInviteCode()
{
    // Without a loaded store id there is nothing to renew, and the busy test keeps a second
    // request from starting while one runs.
    if (!storeId_ || regenerate_->isBusy())
        return;
    regenerate_->setBusy(true);
    platform::startDetached(runRegenerate(*storeId_), QStringLiteral("regenerate-invite-code"));
}

// The id is taken by value so that the coroutine frame owns it and does not depend on the member
// while suspended.
QCoro::Task<> OrganisationAccountSection::runRegenerate(QString storeId)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    std::optional<QString> code;
    QString failure;
    try {
        code = co_await OrganisationSetup::renewInviteCode(container, storeId);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The renewal runs to its end even if the section was closed; just the reporting is dropped.
    if (!self)
        co_return;
    regenerate_->setBusy(false);
    // An exception leaves the code empty and fills the failure text, so the code alone decides
    // which message is shown. On failure the former code stays on display.
    if (code) {
        showInviteCode(code);
        ui::showTransientMessage(this, QStringLiteral("Invite code regenerated"));
    } else {
        ui::showTransientMessage(this, QStringLiteral("Failed: ") + failure, ui::MessageTone::Error);
    }
}

ChangeEmailDialog* OrganisationAccountSection::showChangeEmailDialog()
{
    // The lambda below holds its own copy of this handle, because it runs after this method has
    // returned.
    const auto auth = container_.read(authServiceProvider);
    auto* dialog = new ChangeEmailDialog(auth, this);
    // The dialog deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ChangeEmailDialog::changed, this, [this, auth](const QString& newEmail) {
        // Reads the user again instead of showing the new address directly, so the field holds
        // what the auth service currently reports.
        showSignedInEmail();
        ui::showTransientMessage(
            this, ChangeEmailDialog::doneMessage(*auth, newEmail), ui::MessageTone::Normal, kEmailMessageMs);
    });
    dialog->open();
    return dialog;
}

ChangePasswordDialog* OrganisationAccountSection::showChangePasswordDialog()
{
    auto* dialog = new ChangePasswordDialog(container_.read(authServiceProvider), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ChangePasswordDialog::changed, this,
        [this] { ui::showTransientMessage(this, QStringLiteral("Password updated.")); });
    // Opens window-modal without a nested event loop, so the caller gets the dialog while it is
    // still on screen.
    dialog->open();
    return dialog;
}

} // namespace ravelin::settings
