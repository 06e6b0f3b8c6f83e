/*
 * Takes the three values of a redirect and either completes the Shopify connection or shows why it
 * cannot. The constructor builds both pages, then queues start(), which looks at the error first,
 * then at the code and state, and last runs the service call as a detached coroutine. The failure
 * paths meet in showError(), which keeps the text for errorText() and switches from the busy page
 * to the error page.
 */
#include "screens/settings/oauth_callback_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/shell/shell_routes.h"
#include "services/online_store/shopify_oauth_service.h"
#include "widgets/centred_column.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::screens {

namespace {

} // namespace

OAuthCallbackScreen::OAuthCallbackScreen(
    std::optional<QString> code, std::optional<QString> state, std::optional<QString> error, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), state_(std::move(state)), error_(std::move(error))
{
    buildLayout();
    // The zero timer holds start() back until the event loop runs, so the creator can connect
    // signals first; it is dropped if the widget dies before that.
    QTimer::singleShot(0, this, &OAuthCallbackScreen::start);
}

void OAuthCallbackScreen::buildLayout()
{
    auto* spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    auto* completing = new QLabel(tr("Completing Shopify connection\u2026"));

    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    auto* heading = new QLabel(tr("Connection Failed"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    errorLabel_ = new QLabel;
    // The text can hold the redirect's own error value, so markup in it must not be rendered.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    auto* back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back to Settings"));
    back->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] { emit navigate(kSettingsPath); });

    pages_ = new QStackedLayout(this);
    // The order matters: index 0 shows first, and showError() selects the error page as index 1.
    pages_->addWidget(ui::centredColumn({spinner, completing}));
    pages_->addWidget(ui::centredColumn({icon, heading, errorLabel_, back}));
}

void OAuthCallbackScreen::showError(const QString& text)
{
    errorText_ = text;
    errorLabel_->setText(text);
    pages_->setCurrentIndex(1);
}

void OAuthCallbackScreen::start()
{
    // Tested before the code, because a refusal without a code would otherwise be reported as an
    // invalid callback.
    if (error_) {
        showError(QStringLiteral("Shopify declined access: ") + *error_);
        return;
    }
    if (!code_ || code_->isEmpty() || !state_ || state_->isEmpty()) {
        showError(QStringLiteral("Invalid callback \u2014 missing authorisation code."));
        return;
    }
    // The pointer is a parameter, not a capture: the coroutine frame keeps its parameters, while
    // the lambda object is gone before a suspended task resumes.
    platform::startDetached(
        [](QPointer<OAuthCallbackScreen> self) -> QCoro::Task<> {
            ShopifyOAuthService oauth;
            QString failure;
            try {
                co_await oauth.completeWebAuthentication();
            } catch (const std::exception& e) {
                failure = QStringLiteral("Authentication failed: Exception: ") + errorMessage(e);
            }
            // The screen may have been closed during the await, so the pointer is tested before
            // use.
            if (self && !failure.isEmpty())
                self->showError(failure);
        }(QPointer<OAuthCallbackScreen>(this)),
        QStringLiteral("oauth-callback"));
}

} // namespace ravelin::screens
