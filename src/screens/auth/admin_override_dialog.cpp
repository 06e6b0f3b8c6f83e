#include "screens/auth/admin_override_dialog.h"

#include "platform/auth/auth_service.h"
#include "platform/detached_task.h"
#include "providers/platform_providers.h"
#include "providers/accounts/staff_providers.h"
#include "services/accounts/user_management_rules.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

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
    if (override_->isBusy())
        return;
    const QString password = password_->text();
    if (password.isEmpty()) {
        password_->setError(QStringLiteral("Enter your sign-in password."));
        return;
    }
    platform::startDetached(run(password), QStringLiteral("admin-override"));
}

QCoro::Task<> AdminOverrideDialog::run(QString password)
{
    QPointer self(this);
    setBusy(true);
    password_->setError(QString());
    state::ProviderContainer& container = container_;
    const auto auth = container.read(authServiceProvider);
    const auto account = auth->currentUser();
    if (!account || account->email.isEmpty()) {
        password_->setError(QStringLiteral("Not signed in to Firebase. Please sign in again."));
        setBusy(false);
        co_return;
    }
    QString failure;
    try {
        co_await auth->reauthenticate(password);
    } catch (const platform::AuthError& e) {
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
    const auto chosen =
        overrideChoice(container.read(appRolesProvider).valueOr({}), container.read(appUsersProvider).valueOr({}));
    if (!chosen) {
        password_->setError(QStringLiteral("No users found. Create an admin user first."));
        setBusy(false);
        co_return;
    }
    const QPointer<QWidget> window = parentWidget() ? parentWidget()->window() : nullptr;
    accept();
    container.notifier(currentAppUserProvider).selectByOverride(chosen->user, chosen->grantsAdmin);
    if (window)
        ui::showTransientMessage(window, chosen->grantsAdmin ? kGrantedWithoutAdmin : kGranted, ui::MessageTone::Normal, 4000);
}

} // namespace ravelin::auth
