/*
 * Checks a PIN in the background as it is typed and turns the outcomes into a sign-in, a counted
 * miss or a lockout. Text changes flow through onChanged to check and verify, whose result reaches
 * onResult; confirm uses the same results and waits only if none is known yet. Results, running
 * checks and abandoned texts live in a shared Guesses object, so a check can finish after the
 * dialog has gone. Closing sets finished_ before the last text is counted, and signIn closes the
 * dialog before it selects the user.
 */
#include "screens/auth/pin_dialog.h"

#include "design/widgets/theme.h"
#include "platform/auth/pin_hash.h"
#include "platform/detached_task.h"
#include "providers/accounts/pin_attempts.h"
#include "providers/accounts/staff_providers.h"
#include "state/provider_container.h"
#include "utils/counted.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {
constexpr qsizetype kMinPinLength = 4;
// Wide enough for every message on one line at the usual font size; a longer line at a
// larger zoom wraps, and the dialog grows to show it.
constexpr int kContentMinWidth = 320;
}

PinDialog::PinDialog(state::ProviderContainer& container, AppUser user, QWidget* parent)
    : QDialog(parent), container_(container), user_(std::move(user)), attempts_(container.read(pinAttemptsProvider))
{
    setObjectName(QStringLiteral("pinDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Enter PIN — ") + user_.name);
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its content asks for whenever that changes, so a
    // message that appears or wraps is shown whole instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    layout->addWidget(ui::dialogTitle(windowTitle(), this));

    content_ = new QStackedWidget(this);
    content_->setMinimumWidth(kContentMinWidth);
    field_ = new ui::FormField(QStringLiteral("PIN (4–6 digits)"), ui::FormField::Echo::Hidden, content_);
    QLineEdit* edit = field_->edit();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit));
    edit->setMaxLength(6);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    lockLabel_ = new QLabel(content_);
    lockLabel_->setObjectName(QStringLiteral("pinLockout"));
    lockLabel_->setTextFormat(Qt::PlainText);
    lockLabel_->setWordWrap(true);
    lockLabel_->setStyleSheet(design::errorTextStyle(lockLabel_->palette()));
    content_->addWidget(field_);
    content_->addWidget(lockLabel_);
    layout->addWidget(content_);

    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    signIn_ = buttons->addButton(QStringLiteral("Sign in"), QDialogButtonBox::ActionRole);
    // An auto-default button would be clicked by Enter as well, on top of the field's own
    // returnPressed connection.
    for (QPushButton* b : {cancel, signIn_})
        b->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(signIn_, &QPushButton::clicked, this, &PinDialog::confirm);
    connect(edit, &QLineEdit::returnPressed, this, &PinDialog::confirm);
    connect(edit, &QLineEdit::textChanged, this, &PinDialog::onChanged);
    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, &PinDialog::tick);

    // Misses outlive the dialog, so one opened during a running lockout starts on the countdown
    // instead of the field.
    if (attempts_->secondsLeft(user_.id) > 0)
        startLockout();
    else
        edit->setFocus();
}

PinDialog::~PinDialog()
{
    // Taken down with its page (sign-out, a route change): what was left still counts.
    if (!finished_) {
        // Set first, so that countMiss records the miss and returns before it touches the widgets.
        finished_ = true;
        if (!signedIn_)
            abandon(current_);
    }
}

QString PinDialog::lockText() const { return locked_ ? lockLabel_->text() : QString(); }

void PinDialog::onChanged(const QString& typed)
{
    field_->setError(QString());
    const QString previous = current_;
    current_ = typed.trimmed();
    // Growing text is not left: going from 1234 to 12345 counts nothing. If both are wrong,
    // deleting back to 1234 leaves 12345, which counts once; going on to 123 adds nothing, as 1234
    // is a prefix of counted_.
    if (!previous.isEmpty() && !current_.startsWith(previous))
        abandon(previous);
    // Reads current_ afresh: if the miss above started a lockout, clearing the field has
    // re-entered this method and current_ is now empty, so no check starts.
    if (current_.size() >= kMinPinLength)
        check(current_);
}

void PinDialog::check(const QString& text)
{
    if (const auto known = guesses_->results.constFind(text); known != guesses_->results.constEnd()) {
        onResult(text, *known, false);
        return;
    }
    if (guesses_->pending.contains(text))
        return;
    guesses_->pending.insert(text);
    platform::startDetached(verify(text), QStringLiteral("pin-check"));
}

QCoro::Task<> PinDialog::verify(QString text)
{
    QPointer self(this);
    // Copies taken before the await: after it the dialog may be destroyed, and these still let the
    // result and a miss be recorded.
    const auto guesses = guesses_;
    const auto attempts = attempts_;
    const QString userId = user_.id;
    const bool match = co_await platform::PinHash::verifyInBackground(text, user_.pinHash);
    guesses->pending.remove(text);
    guesses->results.insert(text, match);
    const bool wasAbandoned = guesses->abandoned.remove(text);
    if (!self || self->finished_) {
        // The dialog is gone; a text left behind still counts.
        if (!match && wasAbandoned)
            attempts->recordMiss(userId);
        co_return;
    }
    self->onResult(text, match, wasAbandoned);
}

void PinDialog::onResult(const QString& text, bool match, bool wasAbandoned)
{
    // A result that lands during a lockout is dropped, even a match.
    if (locked_)
        return;
    if (match) {
        signIn(text);
        return;
    }
    // Tested before wasAbandoned, so a text that was confirmed and then left counts one miss, not
    // two.
    if (confirming_ == text) {
        confirming_.clear();
        confirmMiss(text);
    } else if (wasAbandoned) {
        countMiss();
    }
}

void PinDialog::abandon(const QString& text)
{
    if (text.size() < kMinPinLength || counted_.startsWith(text))
        return;
    // Marks the text as dealt with before its result is known. If its check is still running,
    // verify passes the abandoned flag on to onResult, or records the miss itself once the dialog
    // has closed.
    counted_ = text;
    if (const auto known = guesses_->results.constFind(text); known != guesses_->results.constEnd()) {
        if (!*known)
            countMiss();
        return;
    }
    if (guesses_->pending.contains(text))
        guesses_->abandoned.insert(text);
}

namespace {
QString incorrectPinMessage(int left)
{
    return QStringLiteral("Incorrect PIN. ") + counted(left, QStringLiteral("attempt"), QStringLiteral("attempts"))
        + QStringLiteral(" remaining.");
}
} // namespace

void PinDialog::countMiss()
{
    const int left = attempts_->recordMiss(user_.id);
    if (finished_)
        return;
    if (left > 0)
        field_->setError(incorrectPinMessage(left));
    else
        startLockout();
}

void PinDialog::confirm()
{
    if (locked_)
        return;
    const QString text = field_->text().trimmed();
    if (text.size() < kMinPinLength) {
        field_->setError(QStringLiteral("PIN must be 4–6 digits."));
        return;
    }
    if (const auto known = guesses_->results.constFind(text); known != guesses_->results.constEnd()) {
        if (*known)
            signIn(text);
        else
            confirmMiss(text);
        return;
    }
    // Marks the coming result as a confirmed one. If typing has already started this check, the
    // call below returns at once and the running check delivers the result.
    confirming_ = text;
    check(text);
}

void PinDialog::confirmMiss(const QString& text)
{
    counted_ = text;
    guesses_->abandoned.remove(text);
    const int left = attempts_->recordMiss(user_.id);
    if (left == 0) {
        startLockout();
        return;
    }
    // Text typed since the confirmation stays in the field. Clearing comes before setError,
    // because the text change runs onChanged, which removes the error.
    if (current_ == text)
        clearField();
    field_->setError(incorrectPinMessage(left));
}

void PinDialog::clearField()
{
    // Emptying the field is not the user leaving the text: it counts nothing more.
    if (current_.size() >= kMinPinLength)
        counted_ = current_;
    field_->edit()->clear();
}

void PinDialog::startLockout()
{
    locked_ = true;
    confirming_.clear();
    field_->setError(QString());
    clearField();
    signIn_->setEnabled(false);
    content_->setCurrentWidget(lockLabel_);
    tick();
    countdown_.start();
}

void PinDialog::tick()
{
    // Asked anew on each tick, so late or missed timer events do not stretch the lockout.
    const int seconds = attempts_->secondsLeft(user_.id);
    if (seconds <= 0) {
        unlock();
        return;
    }
    lockLabel_->setText(QStringLiteral("Too many incorrect attempts.\nTry again in %1 seconds.").arg(seconds));
}

void PinDialog::unlock()
{
    countdown_.stop();
    locked_ = false;
    signIn_->setEnabled(true);
    content_->setCurrentWidget(field_);
    field_->edit()->setFocus();
}

void PinDialog::signIn(const QString& pin)
{
    if (signedIn_)
        return;
    signedIn_ = true;
    attempts_->recordSuccess(user_.id);
    // The last step works from these locals, so it does not depend on the dialog's members once
    // accept() has closed it.
    state::ProviderContainer& container = container_;
    const AppUser user = user_;
    // Making a new hash takes the typed PIN, which is known to be right at this point. The upgrade
    // runs detached, so signing in does not wait for it to finish.
    if (platform::PinHash::isLegacy(user.pinHash))
        platform::startDetached(container.notifier(appUsersProvider).upgradePinHash(user.id, pin),
            QStringLiteral("pin-upgrade"));
    accept();
    container.notifier(currentAppUserProvider).select(user);
}

void PinDialog::done(int result)
{
    // accept and reject both end here, and the destructor comes later; finished_ lets just the
    // first of them count the remaining text.
    if (!finished_) {
        finished_ = true;
        countdown_.stop();
        if (!signedIn_)
            abandon(current_);
    }
    QDialog::done(result);
}

} // namespace ravelin::auth
