/*
 * Builds the registration form, checks it and asks the auth notifier for a new account. Enter
 * moves from field to field and, in the last one, submits as the button does. submit goes on to
 * createAccount only when the button is not busy and validate has passed, so the coroutine can
 * rely on a non-empty trimmed email and a long enough password. A failure comes back as text and
 * is shown on the page; a success shows no message here.
 */
#include "screens/auth/register_screen.h"

#include "navigation/router_redirect.h"
#include "platform/detached_task.h"
#include "providers/auth_provider.h"
#include "screens/auth/centred_page.h"
#include "screens/auth/help/auth_help.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {
const QString kRegisterRequired = QStringLiteral("Required");
// Counted in UTF-16 code units, as QString::size does. The error text in validate and the
// registration help spell the number out, so they have to change with it.
constexpr qsizetype kMinPasswordLength = 6;
} // namespace

RegisterScreen::RegisterScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), container_(container), navigate_(std::move(navigate))
{
    setObjectName(QStringLiteral("registerScreen"));
    auto* header = new ui::PageHeader(QStringLiteral("Create Account"), ui::PageHeader::Back::Shown, this);
    connect(header, &ui::PageHeader::backClicked, this, [this] { navigate_(navigation::kLoginPath); });
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showRegisterHelp(this); });
    QVBoxLayout* column = buildCentredPage(this, header, 400);

    auto* heading = new QLabel(QStringLiteral("Create your account"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    // A factor of the label's current font size, so 10 points become 15.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* line = new QLabel(QStringLiteral("You will set up or join your organisation on the next step."), this);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(line);

    name_ = new ui::FormField(QStringLiteral("Your name"), ui::FormField::Echo::Normal, this);
    email_ = new ui::FormField(QStringLiteral("Email"), ui::FormField::Echo::Normal, this);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    password_ = new ui::FormField(QStringLiteral("Password"), ui::FormField::Echo::HiddenWithToggle, this);
    confirm_ = new ui::FormField(QStringLiteral("Confirm password"), ui::FormField::Echo::HiddenWithToggle, this);
    submit_ = new ui::BusyButton(QStringLiteral("Create Account"), this);
    auto* signInLink = new QPushButton(QStringLiteral("Already have an account? Sign in"), this);
    signInLink->setFlat(true);
    // The list type is spelled out because the pointers have different classes, from which no
    // common element type could be deduced. The order is the one on screen, from top to bottom.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, email_, password_, confirm_, submit_, signInLink})
        column->addWidget(w);
    column->addStretch(1);

    connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { email_->edit()->setFocus(); });
    connect(email_->edit(), &QLineEdit::returnPressed, this, [this] { password_->edit()->setFocus(); });
    connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { confirm_->edit()->setFocus(); });
    connect(confirm_->edit(), &QLineEdit::returnPressed, this, &RegisterScreen::submit);
    connect(submit_, &QPushButton::clicked, this, &RegisterScreen::submit);
    connect(signInLink, &QPushButton::clicked, this, [this] { navigate_(navigation::kLoginPath); });
}

// Sets or clears the error of every field in one pass, so the user sees all problems together,
// then reads the errors back for the verdict. With a name given, the email "ann", the password
// "abcde" and an empty confirmation, the last three show "Enter a valid email", "At least 6
// characters" and "Required", and the result is false.
bool RegisterScreen::validate()
{
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    const QString confirmation = confirm_->text();
    name_->setError(name_->text().trimmed().isEmpty() ? kRegisterRequired : QString());
    email_->setError(email.isEmpty()                   ? kRegisterRequired
            : !email.contains(u'@')                    ? QStringLiteral("Enter a valid email")
                                                       : QString());
    password_->setError(password.isEmpty()             ? kRegisterRequired
            : password.size() < kMinPasswordLength     ? QStringLiteral("At least 6 characters")
                                                       : QString());
    // Compared exactly as typed, without trimming: a trailing space in just one of the two counts
    // as a mismatch.
    confirm_->setError(confirmation.isEmpty()          ? kRegisterRequired
            : confirmation != password                 ? QStringLiteral("Passwords do not match")
                                                       : QString());
    return name_->error().isEmpty() && email_->error().isEmpty() && password_->error().isEmpty()
        && confirm_->error().isEmpty();
}

void RegisterScreen::submit()
{
    // The busy test comes first, so pressing Enter during a running request neither starts another
    // nor changes the errors on show.
    if (submit_->isBusy() || !validate())
        return;
    platform::startDetached(createAccount(email_->text().trimmed(), password_->text()), QStringLiteral("register"));
}

// Owns its strings, because submit passes temporaries that are gone by the time the coroutine
// resumes.
QCoro::Task<> RegisterScreen::createAccount(QString email, QString password)
{
    QPointer self(this);
    submit_->setBusy(true);
    const std::optional<QString> failure =
        co_await container_.notifier(authNotifierProvider).registerAccount(email, password);
    // The page may have been destroyed during the await; the button and the message both need it
    // alive.
    if (!self)
        co_return;
    submit_->setBusy(false);
    if (failure)
        ui::showTransientMessage(this, *failure, ui::MessageTone::Error);
}

} // namespace ravelin::auth
