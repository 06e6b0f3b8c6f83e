#include "providers/auth_provider.h"

#include "platform/auth/auth_service.h"
#include "platform/document_store/document_store.h"
#include "providers/platform_providers.h"

namespace ravelin {

const state::NotifierProvider<AuthNotifier> authNotifierProvider(QStringLiteral("authNotifierProvider"));

AuthStatus AuthNotifier::build(state::Ref& ref)
{
    auth_ = ref.watch(authServiceProvider);
    store_ = ref.watch(documentStoreProvider);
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
        const auto store = self->store_;
        const platform::DocumentSnapshot account = co_await store->get(QStringLiteral("users/") + user->uid);
        if (!account.exists)
            next = AuthStatus::needsSetup;
    } catch (...) {
        // An account whose membership cannot be read counts as signed in.
    }
    if (self && self->generation_ == generation)
        self->setState(next);
}

QCoro::Task<> AuthNotifier::signOut()
{
    const auto auth = auth_;
    co_await auth->signOut();
}

} // namespace ravelin
