/*
 * Two dialogs change the email address or the password of the signed-in account through the auth
 * service. In each, save() checks the form, locks the buttons and starts run() detached; run()
 * wraps the wanted change in a closure and awaits changeAccount(), which confirms the current
 * password first and turns failures into text. An empty text means success: the dialog emits
 * changed and accepts. Any other text is shown at the current password field and the buttons are
 * unlocked for another attempt.
 */
#include "screens/settings/account_dialogs.h"

#include "platform/auth/auth_service.h"
#include "platform/detached_task.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace ravelin::settings {

namespace {

const QString kAllRequired = QStringLiteral("All fields are required.");
const QString kNotSignedIn = QStringLiteral("Not signed in. Please sign in again.");

using AccountChange = std::function<QCoro::Task<>(platform::AuthService&)>;

// Checks the account's password again, then makes the change; gives the text to show
// when either fails, empty when both succeeded.
QCoro::Task<QString> changeAccount(
    std::shared_ptr<platform::AuthService> auth, QString password, AccountChange change, QString wrongPassword)
{
    // The order matters: a failed password check throws, so the change is not attempted. The
    // service pointer is held by value, which keeps the service alive even if the dialog that
    // started the change is gone.
    try {
        co_await auth->reauthenticate(password);
        co_await change(*auth);
    } catch (const platform::AuthError& e) {
        // Both codes lead to the caller's own wording. The try block covers both awaits, so the
        // same codes thrown by the change itself are worded this way too.
        const bool wrong = e.code() == platform::AuthError::Code::WrongPassword
            || e.code() == platform::AuthError::Code::InvalidCredential;
        // The prefix belongs to the second branch only: a message "Timed out" becomes "Error:
        // Timed out", while wrongPassword is returned as it is. Even an empty message gives a
        // non-empty result, so it cannot be mistaken for success.
        co_return wrong ? wrongPassword : QStringLiteral("Error: ") + e.message();
    } catch (...) {
        co_return QStringLiteral("Error: ") + errorMessage(std::current_exception());
    }
    co_return QString();
}

// Whether an account with an address is signed in, which both changes need.
bool hasSignedInAddress(const platform::AuthService& auth)
{
    const auto user = auth.currentUser();
    return user && !user->email.isEmpty();
}

QLabel* noteText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from detecting markup in the note and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    return label;
}

// Cancel and the main action, at the foot of a dialog.
QHBoxLayout* footer(QDialog* dialog, QPushButton*& cancel, ui::BusyButton* action)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Handed back through the reference parameter, so the dialog can disable the button while a
    // change is running.
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setFlat(true);
    // With auto-default off for both buttons, Return in a field does not click either of them;
    // each dialog connects the Return key of its last field to save() instead.
    cancel->setAutoDefault(false);
    action->setAutoDefault(false);
    QPalette palette = action->palette();
    // Gives the main action the palette's selection colours, so it stands out from the flat Cancel
    // button and follows the current theme.
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    action->setPalette(palette);
    row->addWidget(cancel);
    row->addWidget(action);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace

ChangeEmailDialog::ChangeEmailDialog(std::shared_ptr<platform::AuthService> auth, QWidget* parent)
    : QDialog(parent), auth_(std::move(auth))
{
    setObjectName(QStringLiteral("changeEmailDialog"));
    setWindowTitle(QStringLiteral("Change Email"));
    setMinimumWidth(420);
    // The service decides whether the address changes directly or only after verification; the
    // note and the button text here, and doneMessage() later, all follow this answer.
    const bool atOnce = auth_->changesEmailAtOnce();
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Change Email"), this));
    column->addWidget(noteText(atOnce
            ? QStringLiteral("The sign-in address changes to the new one as soon as you confirm with your password.")
            : QStringLiteral("A verification link will be sent to the new address. The change takes effect when you "
                             "click that link."),
        this));
    newEmail_ = new ui::FormField(QStringLiteral("New email address"), ui::FormField::Echo::Normal, this);
    newEmail_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(newEmail_);
    password_ = new ui::FormField(QStringLiteral("Current password"), ui::FormField::Echo::HiddenWithToggle, this);
    column->addWidget(password_);
    send_ = new ui::BusyButton(atOnce ? QStringLiteral("Change Email") : QStringLiteral("Send verification"), this);
    column->addLayout(footer(this, cancel_, send_));
    connect(send_, &QPushButton::clicked, this, &ChangeEmailDialog::save);
    connect(password_->edit(), &QLineEdit::returnPressed, this, &ChangeEmailDialog::save);
}

QString ChangeEmailDialog::doneMessage(const platform::AuthService& auth, const QString& newEmail)
{
    if (auth.changesEmailAtOnce())
        return QStringLiteral("Sign-in email changed to ") + newEmail + u'.';
    return QStringLiteral("Verification email sent to ") + newEmail
        + QStringLiteral(". The change takes effect after you verify.");
}

void ChangeEmailDialog::save()
{
    // Return in the password field reaches save() without going through the button, so the busy
    // state is what stops a second change from starting.
    if (send_->isBusy())
        return;
    // Surrounding spaces are dropped from the address, so one made only of spaces counts as empty.
    // The password is taken exactly as typed, since spaces can be part of it.
    const QString email = newEmail_->text().trimmed();
    const QString password = password_->text();
    if (email.isEmpty() || password.isEmpty()) {
        password_->setError(kAllRequired);
        return;
    }
    password_->setError(QString());
    // Tested before the buttons are locked, so this early return has nothing to unlock.
    if (!hasSignedInAddress(*auth_)) {
        password_->setError(kNotSignedIn);
        return;
    }
    send_->setBusy(true);
    cancel_->setEnabled(false);
    platform::startDetached(run(email, password), QStringLiteral("change-email"));
}

QCoro::Task<> ChangeEmailDialog::run(QString newEmail, QString password)
{
    QPointer self(this);
    // The closure owns a copy of the address, and changeAccount() holds the closure by value until
    // the change has finished.
    const AccountChange change = [newEmail](platform::AuthService& auth) { return auth.changeEmail(newEmail); };
    const QString failure = co_await changeAccount(auth_, password, change, QStringLiteral("Password is incorrect."));
    // The dialog may have been destroyed during the await. The account change has still run its
    // course; only the report in the dialog and the signal are skipped.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // Emitted before accept(), so directly connected receivers get the new address before the
        // dialog closes.
        emit changed(newEmail);
        accept();
        co_return;
    }
    send_->setBusy(false);
    cancel_->setEnabled(true);
    password_->setError(failure);
}

ChangePasswordDialog::ChangePasswordDialog(std::shared_ptr<platform::AuthService> auth, QWidget* parent)
    : QDialog(parent), auth_(std::move(auth))
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setWindowTitle(QStringLiteral("Change Password"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Change Password"), this));
    current_ = new ui::FormField(QStringLiteral("Current password"), ui::FormField::Echo::HiddenWithToggle, this);
    new_ = new ui::FormField(QStringLiteral("New password"), ui::FormField::Echo::HiddenWithToggle, this);
    // This field has no toggle of its own, so its echo mode depends on the one of the new password
    // field.
    confirmation_ = new ui::FormField(QStringLiteral("Confirm new password"), ui::FormField::Echo::Hidden, this);
    // The confirmation is shown and hidden with the new password.
    connect(new_->visibilityToggle(), &QAction::toggled, this,
        [this](bool shown) { confirmation_->edit()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    column->addWidget(current_);
    column->addWidget(new_);
    column->addWidget(confirmation_);
    change_ = new ui::BusyButton(QStringLiteral("Change"), this);
    column->addLayout(footer(this, cancel_, change_));
    connect(change_, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(confirmation_->edit(), &QLineEdit::returnPressed, this, &ChangePasswordDialog::save);
}

void ChangePasswordDialog::save()
{
    if (change_->isBusy())
        return;
    const QString current = current_->text();
    const QString next = new_->text();
    // The first failing test decides the message. "abc" confirmed as "abd" reports the mismatch,
    // not the length; "abc" typed twice passes the first two tests, and its size of 3 is then
    // compared with kMinimumLength. The message spells the minimum out as 6, so the constant and
    // the text must be changed together.
    const QString error = current.isEmpty() || next.isEmpty() ? kAllRequired
        : next != confirmation_->text()                        ? QStringLiteral("New passwords do not match.")
        : next.size() < kMinimumLength ? QStringLiteral("Password must be at least 6 characters.")
                                       : QString();
    // Set even when there is no error, because the empty text removes a message left by an earlier
    // attempt.
    current_->setError(error);
    if (!error.isEmpty())
        return;
    if (!hasSignedInAddress(*auth_)) {
        current_->setError(kNotSignedIn);
        return;
    }
    change_->setBusy(true);
    cancel_->setEnabled(false);
    platform::startDetached(run(current, next), QStringLiteral("change-password"));
}

QCoro::Task<> ChangePasswordDialog::run(QString current, QString next)
{
    QPointer self(this);
    const AccountChange change = [next](platform::AuthService& auth) { return auth.changePassword(next); };
    // The current password is used only for the check; the new one travels inside the closure.
    const QString failure =
        co_await changeAccount(auth_, current, change, QStringLiteral("Current password is incorrect."));
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        emit changed();
        accept();
        co_return;
    }
    // A failed change leaves the three fields filled in, so only the wrong one has to be
    // corrected.
    change_->setBusy(false);
    cancel_->setEnabled(true);
    current_->setError(failure);
}

} // namespace ravelin::settings
