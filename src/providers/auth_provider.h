#pragma once

#include "models/auth_status.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QMetaObject>

#include <chrono>
#include <memory>
#include <optional>

namespace ravelin::platform {
class AuthService;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
} // namespace ravelin::state

namespace ravelin {

class FirestoreMembershipRepository;

// The shared sign-in state: loading until the sign-in service reports its first
// state; then signed out without an account (or with only an anonymous one), else
// needs setup while the account has no membership, and signed in when it has one or
// when its membership cannot be read. An unread membership is said by
// membershipUnreadProvider and read again after a pause that doubles from 2 s up to
// a minute.
class AuthNotifier : public state::Notifier<AuthStatus> {
    Q_OBJECT
public:
    AuthStatus build(state::Ref& ref) override;

    // Signs in with the e-mail trimmed and the password exactly as typed. Gives
    // nothing on success, else the message to show; the status follows from the
    // account event the sign-in causes.
    QCoro::Task<std::optional<QString>> signIn(QString email, QString password);
    // Creates an account (signed in at once by the sign-in service); as signIn.
    QCoro::Task<std::optional<QString>> registerAccount(QString email, QString password);
    // Signs the account out; a failure of the sign-in service reaches the caller.
    QCoro::Task<> signOut();
    // Reads the account's membership again.
    void refresh() { evaluate(); }
    // Organisation setup is done: signed in at once, without reading the membership
    // again (it may not be readable yet), and a read still under way is dropped.
    void completeSetup();

protected:
    void didBuild(state::Ref& ref) override;

private:
    void evaluate();
    static QCoro::Task<> evaluateAsync(QPointer<AuthNotifier> self, int generation);
    void setMembershipUnread(bool unread);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<platform::AuthService> auth_;
    std::shared_ptr<FirestoreMembershipRepository> memberships_;
    int generation_ = 0;
    std::chrono::milliseconds retryPause_{};
};

extern const state::NotifierProvider<AuthNotifier> authNotifierProvider;

// Whether the signed-in account's membership could not be read at its last check.
// Such an account counts as signed in, so a till without a connection still opens,
// but not as the holder of a store without staff users. The sign-in state sets it
// before it reports a change; false while signed out.
class MembershipUnreadNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }

private:
    friend class AuthNotifier;
    void set(bool unread) { setState(unread); }
};

extern const state::NotifierProvider<MembershipUnreadNotifier> membershipUnreadProvider;

} // namespace ravelin
