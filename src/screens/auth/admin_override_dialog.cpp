/*
 * Lets the signed-in account skip user selection by entering its password again. The button and
 * the Enter key both lead to confirm, which turns away an empty password or a second start and
 * launches run as a detached task. run reauthenticates, waits for the staff users and roles, picks
 * a user with overrideChoice and selects that user. A failure is shown under the field and leaves
 * the dialog ready for another try. The dialog can go during either wait, so run checks its
 * guarded pointer before touching a member again.
 */
#include "screens/auth/admin_override_dialog.h"

#include "platform/auth/auth_service.h"
#include "platform/detached_task.h"
#include "providers/platform_providers.h"
#include "providers/accounts/staff_providers.h"
#include "services/accounts/user_management_rules.h"
#include "state/notifier.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace ravelin::auth {

QString AdminOverrideDialog::promptFor(state::ProviderContainer& container)
{
    // The embedded back-end keeps its accounts on this machine: there is no cloud
    // service to name.
    return runsOnEmbeddedServices(container)
        ? QStringLiteral("Enter your account password to bypass user selection.")
        : QStringLiteral("Enter your Firebase sign-in password to bypass user selection.");
}

AdminOverrideDialog::AdminOverrideDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("adminOverrideDialog"));
    // Closing deletes the dialog, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Admin override"));
    auto* layout = new QVBoxLayout(this);
    // Follows its content, so an error that appears under the field is shown whole.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ui::dialogTitle(windowTitle(), this));
    auto* text = new QLabel(promptFor(container), this);
    text->setObjectName(QStringLiteral("overridePrompt"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    password_ = new ui::FormField(QStringLiteral("Sign-in password"), ui::FormField::Echo::HiddenWithToggle, this);
    layout->addWidget(text);
    layout->addWidget(password_);

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    override_ = new ui::BusyButton(QStringLiteral("Override"), this);
    buttons->addButton(override_, QDialogButtonBox::ActionRole);
    // Enter in the field already calls confirm; an auto-default button would be clicked by the
    // same key press as well.
    for (QPushButton* b : {cancel_, static_cast<QPushButton*>(override_)})
        b->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(override_, &QPushButton::clicked, this, &AdminOverrideDialog::confirm);
    connect(password_->edit(), &QLineEdit::returnPressed, this, &AdminOverrideDialog::confirm);
    password_->edit()->setFocus();
}

void AdminOverrideDialog::setBusy(bool busy)
{
    override_->setBusy(busy);
    cancel_->setEnabled(!busy);
}

void AdminOverrideDialog::confirm()
{
    // The Enter key gets here without the button, so its busy state has to be tested here.
    if (override_->isBusy())
        return;
    const QString password = password_->text();
    if (password.isEmpty()) {
        password_->setError(QStringLiteral("Enter your sign-in password."));
        return;
    }
    platform::startDetached(run(password), QStringLiteral("admin-override"));
}

namespace {

// How long the override waits for the staff lists to arrive.
constexpr std::chrono::seconds kListsWait{20};

// Waits until neither the staff users nor the roles are loading; false when they did
// not arrive in time or the dialog went.
QCoro::Task<bool> staffListsLoaded(state::ProviderContainer& container, QPointer<AdminOverrideDialog> dialog)
{
    const auto loaded = [&container] {
        return !container.read(appUsersProvider).isLoading() && !container.read(appRolesProvider).isLoading();
    };
    QTimer wake;
    wake.setSingleShot(true);
    // A change restarts the timer at zero, so the lists are looked at again from the event loop
    // and several changes in a row cause one wake. The timer is also the connections' context, so
    // they end with this coroutine.
    for (state::NotifierBase* list :
        {static_cast<state::NotifierBase*>(&container.notifier(appUsersProvider)),
            static_cast<state::NotifierBase*>(&container.notifier(appRolesProvider))})
        QObject::connect(list, &state::NotifierBase::changed, &wake, [&wake] { wake.start(0); });
    // Set once for the whole wait: after a change at 5 seconds that leaves a list loading, the
    // next wait is 15 seconds, not 20.
    const QDeadlineTimer deadline(kListsWait);
    while (dialog && !loaded()) {
        if (deadline.hasExpired())
            co_return false;
        wake.start(std::chrono::milliseconds(deadline.remainingTime()));
        co_await wake;
    }
    // The loop also ends when the dialog is gone, and that counts as false even if the lists are
    // loaded.
    co_return bool(dialog);
}

} // namespace

QCoro::Task<> AdminOverrideDialog::run(QString password)
{
    QPointer self(this);
    setBusy(true);
    password_->setError(QString());
    // Taken as a local reference, since container_ cannot be reached once the dialog is deleted.
    state::ProviderContainer& container = container_;
    const auto auth = container.read(authServiceProvider);
    const auto account = auth->currentUser();
    if (!account || account->email.isEmpty()) {
        password_->setError(QStringLiteral("Not signed in to Firebase. Please sign in again."));
        setBusy(false);
        co_return;
    }
    // The handlers only keep the message, because the dialog may have gone during the await; it is
    // shown after the check of self.
    QString failure;
    try {
        co_await auth->reauthenticate(password);
    } catch (const platform::AuthError& e) {
        // A rejected password can come under either code, and both give the same text.
        const bool wrong = e.code() == platform::AuthError::Code::WrongPassword
            || e.code() == platform::AuthError::Code::InvalidCredential;
        failure = wrong ? QStringLiteral("Incorrect password.") : QStringLiteral("Authentication failed: ") + e.message();
    } catch (...) {
        failure = QStringLiteral("Authentication failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        password_->setError(failure);
        setBusy(false);
        co_return;
    }
    // The choice reads both lists as stored: while the roles still load, the first user
    // would be taken for want of the Admin role.
    if (!co_await staffListsLoaded(container, self)) {
        if (self) {
            password_->setError(QStringLiteral("The staff users and roles could not be read yet. Try again."));
            setBusy(false);
        }
        co_return;
    }
    const auto chosen =
        overrideChoice(container.read(appRolesProvider).valueOr({}), container.read(appUsersProvider).valueOr({}));
    if (!chosen) {
        password_->setError(QStringLiteral("No users found. Create an admin user first."));
        setBusy(false);
        co_return;
    }
    // The closing message goes on the parent's window, found while the dialog still exists.
    // Without a parent, or if that window has gone by then, no message is shown.
    const QPointer<QWidget> window = parentWidget() ? parentWidget()->window() : nullptr;
    // From here on only locals are used, as closing hands the dialog over for deletion.
    accept();
    container.notifier(currentAppUserProvider).selectByOverride(chosen->user, chosen->grantsAdmin);
    if (window)
        ui::showTransientMessage(window, chosen->grantsAdmin ? kGrantedWithoutAdmin : kGranted, ui::MessageTone::Normal, 4000);
}

} // namespace ravelin::auth
