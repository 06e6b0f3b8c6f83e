/*
 * Turns the sign-in service's account events and the stored membership into one sign-in status.
 * Each event, refresh or retry starts an evaluation under a new generation number, which reads the
 * membership and sets the status only if it is still the latest. A failed read still gives a
 * signed-in status, raises the separate unread flag and schedules another try. Signing in,
 * registering and signing out only call the service; the status follows through its event.
 */
#include "providers/auth_provider.h"

#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "providers/membership_repository_provider.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "state/provider_container.h"

#include <QTimer>

using namespace std::chrono_literals;

namespace ravelin {

namespace {

constexpr auto kFirstMembershipRetry = 2s;
constexpr auto kLongestMembershipRetry = 60s;

} // namespace

const state::NotifierProvider<AuthNotifier> authNotifierProvider(QStringLiteral("authNotifierProvider"));
const state::NotifierProvider<MembershipUnreadNotifier> membershipUnreadProvider(
    QStringLiteral("membershipUnreadProvider"));

AuthStatus AuthNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    retryPause_ = kFirstMembershipRetry;
    auth_ = ref.watch(authServiceProvider);
    memberships_ = ref.watch(membershipRepositoryProvider);
    const QMetaObject::Connection connection =
        connect(auth_.get(), &platform::AuthService::stateChanged, this, &AuthNotifier::evaluate);
    // Raising the generation here stops a read still suspended and a retry still on its timer,
    // since both compare their number before they act.
    ref.onDispose([this, connection] {
        disconnect(connection);
        ++generation_;
    });
    return AuthStatus::loading;
}

void AuthNotifier::didBuild(state::Ref&)
{
    // A state reported before the connection was made gives this notifier no signal, so it is
    // evaluated here.
    if (auth_->hasInitialState())
        evaluate();
}

void AuthNotifier::evaluate() { evaluateAsync(QPointer<AuthNotifier>(this), ++generation_); }

QCoro::Task<> AuthNotifier::evaluateAsync(QPointer<AuthNotifier> self, int generation)
{
    const auto user = self->auth_->currentUser();
    if (!user || user->isAnonymous) {
        self->setMembershipUnread(false);
        self->setState(AuthStatus::loggedOut);
        co_return;
    }
    AuthStatus next = AuthStatus::loggedIn;
    QString failure;
    try {
        // The local shared pointer keeps the repository alive while the read is suspended, even if
        // the notifier goes meanwhile.
        const auto memberships = self->memberships_;
        const std::optional<StoreMembership> membership = co_await memberships->membership(user->uid);
        if (!membership)
            next = AuthStatus::needsSetup;
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The notifier may have gone or a newer evaluation begun during the read; either way this
    // result is stale and must not touch the state.
    if (!self || self->generation_ != generation)
        co_return;
    // An account whose membership cannot be read counts as signed in, with that said
    // first, and its membership is read again after a while.
    self->setMembershipUnread(!failure.isEmpty());
    self->setState(next);
    if (failure.isEmpty()) {
        self->retryPause_ = kFirstMembershipRetry;
        co_return;
    }
    // Logged once for a run of failed reads.
    if (self->retryPause_ == kFirstMembershipRetry)
        platform::CrashLog::breadcrumb(QStringLiteral("The account's membership could not be read: ") + failure);
    QTimer::singleShot(self->retryPause_, self, [self, generation] {
        if (self && self->generation_ == generation)
            self->evaluate();
    });
    // The pauses run 2, 4, 8, 16, 32 and then 60 s, as 64 is cut to the limit, until a successful
    // read resets them.
    self->retryPause_ = std::min(self->retryPause_ * 2, std::chrono::milliseconds(kLongestMembershipRetry));
}

void AuthNotifier::setMembershipUnread(bool unread) { container_->notifier(membershipUnreadProvider).set(unread); }

namespace {

// The service's own message for a refused call, the fallback when it has none, and
// the prefix and the error's text for any other failure.
QString failureText(std::exception_ptr error, const QString& fallback)
{
    // Rethrown so that the type of the error picks the message.
    try {
        std::rethrow_exception(error);
    } catch (const platform::AuthError& e) {
        return e.message().isEmpty() ? fallback : e.message();
    } catch (...) {
        return fallback + QStringLiteral(": ") + errorMessage(std::current_exception());
    }
}

} // namespace

QCoro::Task<std::optional<QString>> AuthNotifier::signIn(QString email, QString password)
{
    const auto auth = auth_;
    try {
        co_await auth->signIn(email.trimmed(), password);
    } catch (...) {
        co_return failureText(std::current_exception(), QStringLiteral("Sign in failed"));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthNotifier::registerAccount(QString email, QString password)
{
    const auto auth = auth_;
    try {
        co_await auth->registerAccount(email.trimmed(), password);
    } catch (...) {
        co_return failureText(std::current_exception(), QStringLiteral("Registration failed"));
    }
    co_return std::nullopt;
}

void AuthNotifier::completeSetup()
{
    // The new number also cancels a retry waiting on its timer, which would otherwise read the
    // membership again.
    ++generation_;
    setMembershipUnread(false);
    setState(AuthStatus::loggedIn);
}

QCoro::Task<> AuthNotifier::signOut()
{
    const auto auth = auth_;
    co_await auth->signOut();
}

} // namespace ravelin
