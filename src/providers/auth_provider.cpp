#include "providers/auth_provider.h"

#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "providers/repository_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<AuthNotifier> authNotifierProvider(QStringLiteral("authNotifierProvider"));

AuthStatus AuthNotifier::build(state::Ref& ref)
{
    auth_ = ref.watch(authServiceProvider);
    memberships_ = ref.watch(membershipRepositoryProvider);
    const QMetaObject::Connection connection =
        connect(auth_.get(), &platform::AuthService::stateChanged, this, &AuthNotifier::evaluate);
    ref.onDispose([this, connection] {
        disconnect(connection);
        ++generation_;
    });
    return AuthStatus::loading;
}

void AuthNotifier::didBuild(state::Ref&)
{
    if (auth_->hasInitialState())
        evaluate();
}

void AuthNotifier::evaluate() { evaluateAsync(QPointer<AuthNotifier>(this), ++generation_); }

QCoro::Task<> AuthNotifier::evaluateAsync(QPointer<AuthNotifier> self, int generation)
{
    const auto user = self->auth_->currentUser();
    if (!user || user->isAnonymous) {
        self->setState(AuthStatus::loggedOut);
        co_return;
    }
    AuthStatus next = AuthStatus::loggedIn;
    try {
        const auto memberships = self->memberships_;
        const std::optional<StoreMembership> membership = co_await memberships->membership(user->uid);
        if (!membership)
            next = AuthStatus::needsSetup;
    } catch (...) {
        // An account whose membership cannot be read counts as signed in.
        platform::CrashLog::breadcrumb(QStringLiteral("The membership could not be read, counted as signed in: ")
            + errorMessage(std::current_exception()));
    }
    if (self && self->generation_ == generation)
        self->setState(next);
}

namespace {

// The service's own message for a refused call, the fallback when it has none, and
// the prefix and the error's text for any other failure.
QString failureText(std::exception_ptr error, const QString& fallback)
{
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
    ++generation_;
    setState(AuthStatus::loggedIn);
}

QCoro::Task<> AuthNotifier::signOut()
{
    const auto auth = auth_;
    co_await auth->signOut();
}

} // namespace ravelin
