/*
 * Builds the sign-in form and runs one sign-in at a time. The constructor lays out the fields and
 * then fills in the remembered email; the button and Enter in the password field both lead to
 * submit, which checks the fields and starts signIn as a detached coroutine. The button's busy
 * state keeps a second attempt out while one is running. After a success the remember box decides
 * whether the email is stored or removed.
 */
#include "screens/auth/login_screen.h"

#include "design/widgets/about_footer.h"
#include "navigation/router_redirect.h"
#include "platform/detached_task.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "screens/auth/centred_page.h"
#include "screens/auth/help/auth_help.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {
const QString kRequired = QStringLiteral("Required");

} // namespace

LoginScreen::LoginScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), container_(container), navigate_(std::move(navigate))
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* header = new ui::PageHeader(QStringLiteral("Sign In"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showLoginHelp(this); });
    QVBoxLayout* column = buildCentredPage(this, header, 400);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = new QLabel(design::AboutFooter::kAppName, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    // Scaled from the label's own font, so the heading follows the usual size: 10 points give 18.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.8);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    email_ = new ui::FormField(QStringLiteral("Email"), ui::FormField::Echo::Normal, this);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    password_ = new ui::FormField(QStringLiteral("Password"), ui::FormField::Echo::HiddenWithToggle, this);
    remember_ = new QCheckBox(QStringLiteral("Remember my email on this device"), this);
    remember_->setChecked(true);
    submit_ = new ui::BusyButton(QStringLiteral("Sign In"), this);
    auto* registerLink = new QPushButton(QStringLiteral("Don't have an account? Register"), this);
    registerLink->setFlat(true);
    column->addWidget(email_);
    column->addWidget(password_);
    column->addWidget(remember_);
    column->addWidget(submit_);
    column->addWidget(registerLink);
    column->addStretch(1);
    column->addWidget(new design::AboutFooter(supportAddress(container_), {}, this));

    connect(email_->edit(), &QLineEdit::returnPressed, this, [this] { password_->edit()->setFocus(); });
    connect(password_->edit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(submit_, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(registerLink, &QPushButton::clicked, this, [this] { navigate_(navigation::kRegisterPath); });
    // Comes last because it writes to the fields and the box created above.
    prefill();
}

void LoginScreen::prefill()
{
    const auto remembered = container_.read(preferencesProvider)->getString(kRememberedEmailKey);
    if (!remembered || remembered->isEmpty())
        return;
    email_->setText(*remembered);
    remember_->setChecked(true);
    // Waits for the event loop, so focus is set after the constructor has returned. The edit is
    // also the timer's context object: if it is destroyed first, the call is dropped.
    QTimer::singleShot(0, password_->edit(), [edit = password_->edit()] { edit->setFocus(); });
}

void LoginScreen::submit()
{
    if (submit_->isBusy())
        return;
    // The email is trimmed but the password is not, since spaces can be part of a password: three
    // spaces are an empty email yet a filled password.
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    email_->setError(email.isEmpty() ? kRequired : QString());
    password_->setError(password.isEmpty() ? kRequired : QString());
    if (email.isEmpty() || password.isEmpty())
        return;
    platform::startDetached(signIn(email, password), QStringLiteral("sign-in"));
}

// The strings are taken by value because the coroutine outlives the locals of submit; references
// would dangle after the first suspension.
QCoro::Task<> LoginScreen::signIn(QString email, QString password)
{
    QPointer self(this);
    submit_->setBusy(true);
    const std::optional<QString> failure = co_await container_.notifier(authNotifierProvider).signIn(email, password);
    // The page can be destroyed while the reply is awaited, so members are touched again only
    // after this check.
    if (!self)
        co_return;
    submit_->setBusy(false);
    if (failure) {
        ui::showTransientMessage(this, *failure, ui::MessageTone::Error);
        co_return;
    }
    const auto preferences = container_.read(preferencesProvider);
    // Clearing the box removes an email stored earlier, so the next visit starts with an empty
    // field. A failed sign-in has returned above and leaves the stored value as it was.
    if (remember_->isChecked())
        preferences->setString(kRememberedEmailKey, email);
    else
        preferences->remove(kRememberedEmailKey);
}

} // namespace ravelin::auth
