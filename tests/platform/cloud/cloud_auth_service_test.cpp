/*
 * Drives CloudAuthService against a fake sign-in service: registering, signing in, renewing
 * tokens, changing the account and signing out. The fixture's start() builds a service and runs
 * the event loop until its initial state is known. Services started within one test share one
 * in-memory secure store, so a second start() finds the session the first one left, as a restarted
 * program would. Expected failures pass through failureOf, which turns a thrown AuthError into a
 * value to compare. Renewals are counted at the fake as token exchanges. The last test puts a
 * Firestore store on top, with the auth service as its token source.
 */
#include "support/cloud/cloud_test_support.h"
#include "fakes/fake_sign_in.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/document_store/store_suite/store_suite.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;
using Code = AuthError::Code;

namespace {

struct CloudSignIn : ::testing::Test {
    fakes::FakeSignIn service;
    // Held by the fixture as well as by the services, so the saved session outlives the auth
    // object that wrote it. GoogleTest builds a new fixture for each test, so no session carries
    // over from one test to the next.
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();

    // The key, both addresses and the time-out are overwritten whatever the caller passes; other
    // options, such as refreshMargin, are kept. If the initial state does not arrive, the EXPECT
    // marks the test as failed but the service is still returned and the test runs on.
    std::unique_ptr<CloudAuthService> start(CloudAuthOptions options = {}) const
    {
        options.apiKey = service.apiKey();
        options.identityToolkitUrl = service.baseUrl();
        options.secureTokenUrl = service.baseUrl();
        options.timeoutMs = 3000;
        auto auth = std::make_unique<CloudAuthService>(options, testNetwork(), secrets);
        EXPECT_TRUE(processUntil([&] { return auth->hasInitialState(); }));
        return auth;
    }
    // Reads the secure store directly instead of asking the service, so it shows what a restart
    // would find. After a sign-out the tests expect no entry at all, not an empty session.
    std::optional<QString> savedSession() { return await(secrets->read(CloudAuthService::kSessionKey)); }
};

// A task that ends normally gives Code::Other with the text "no failure". A real failure can also
// carry Code::Other, as the disabled account does, so such a case must compare the message too.
// Exceptions of other types pass through and fail the test.
AuthError failureOf(QCoro::Task<>&& task)
{
    try {
        await(std::move(task));
    } catch (const AuthError& e) {
        return e;
    }
    return AuthError(Code::Other, u"no failure"_s);
}

// Adapts tasks that yield a user to the Task<> that failureOf takes. The task is moved into this
// coroutine's frame, and awaiting it there passes its exception on to the caller.
QCoro::Task<> asVoid(QCoro::Task<AuthUser> task)
{
    co_await std::move(task);
}

// Asks for a token and drops it, for tests that care about the failure alone. The service is held
// by plain pointer and must live until the task has ended.
QCoro::Task<> askToken(CloudAuthService* auth, bool refresh)
{
    co_await auth->idToken(refresh);
}

} // namespace

TEST_F(CloudSignIn, TheSessionSurvivesARestartWithTheRefreshTokenInTheSecureStoreOnly)
{
    std::unique_ptr<CloudAuthService> auth = start();
    EXPECT_FALSE(auth->currentUser());
    // The blanks around the address are deliberate: the user that comes back must carry it
    // trimmed.
    const AuthUser user = await(auth->registerAccount(u" owner@quenby.example "_s, u"secret1"_s));
    EXPECT_EQ(user.email, u"owner@quenby.example"_s);
    EXPECT_EQ(auth->currentUser(), user);
    const QString idToken = await(auth->idToken());

    const QJsonObject session = QJsonDocument::fromJson(savedSession().value().toUtf8()).object();
    EXPECT_TRUE(session.value(u"refreshToken"_s).toString().startsWith(u"refresh-"_s));
    EXPECT_EQ(session.value(u"uid"_s).toString(), user.uid);
    EXPECT_FALSE(savedSession()->contains(idToken)) << "ID tokens are kept in memory only";

    // The first service is destroyed before the second starts, so the user can come only from the
    // secure store. The ID token was not saved there, so knowing the user costs no exchange, but
    // the first idToken() call costs exactly one.
    auth.reset();
    std::unique_ptr<CloudAuthService> restarted = start();
    EXPECT_EQ(restarted->currentUser(), user) << "signed in again from the kept session";
    EXPECT_EQ(service.tokenExchanges(), 0) << "no call is needed to know who is signed in";
    const QString fresh = await(restarted->idToken());
    EXPECT_EQ(service.uidOf(fresh), user.uid);
    EXPECT_EQ(service.tokenExchanges(), 1);

    // The spy is attached after the restart, so its count of one belongs to the sign-out alone.
    QSignalSpy changes(restarted.get(), &AuthService::stateChanged);
    await(restarted->signOut());
    EXPECT_FALSE(restarted->currentUser());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(savedSession().has_value());
    EXPECT_EQ(failureOf(askToken(restarted.get(), false)).code(), Code::NotSignedIn);
}

TEST_F(CloudSignIn, TheServicesErrorCodesBecomeAuthErrorCodes)
{
    service.addAccount(u"staff@quenby.example"_s, u"right1"_s);
    service.addAccount(u"gone@quenby.example"_s, u"right1"_s);
    service.disableAccount(u"gone@quenby.example"_s);
    std::unique_ptr<CloudAuthService> auth = start();
    // Each call is a function and not a ready task, because a QCoro task starts running as soon as
    // it is created. The request must not go out until its row is reached and its optional
    // preparation has run. A wrong password and an unknown address expect the same code and
    // message, so the answer does not tell which addresses have accounts.
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> call;
        std::function<void()> before;
        Code code;
        const char* message;
    } rows[] = {
        {"wrong password", [&] { return asVoid(auth->signIn(u"staff@quenby.example"_s, u"wrong1"_s)); }, {},
            Code::InvalidCredential, "Incorrect e-mail or password."},
        {"unknown address", [&] { return asVoid(auth->signIn(u"nobody@quenby.example"_s, u"right1"_s)); }, {},
            Code::InvalidCredential, "Incorrect e-mail or password."},
        {"disabled account", [&] { return asVoid(auth->signIn(u"gone@quenby.example"_s, u"right1"_s)); }, {},
            Code::Other, "This account has been disabled."},
        {"address in use", [&] { return asVoid(auth->registerAccount(u"staff@quenby.example"_s, u"other1"_s)); }, {},
            Code::EmailAlreadyInUse, "An account already exists for that e-mail address."},
        {"weak password", [&] { return asVoid(auth->registerAccount(u"new@quenby.example"_s, u"12345"_s)); }, {},
            Code::WeakPassword, "The password must be at least 6 characters."},
        {"not an address", [&] { return asVoid(auth->registerAccount(u"new"_s, u"123456"_s)); }, {}, Code::InvalidEmail,
            "That does not look like an e-mail address."},
        {"too many attempts", [&] { return asVoid(auth->signIn(u"staff@quenby.example"_s, u"right1"_s)); },
            [&] {
                // The service's code is followed by a colon and free text, so the mapping has to
                // recognise the code in front of the detail. The password in this row is right,
                // which leaves the prepared refusal as the one cause of failure.
                service.refuseNextWith(
                    u"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled"_s);
            },
            Code::TooManyAttempts, "Too many attempts. Try again later."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before)
            row.before();
        const AuthError e = failureOf(row.call());
        EXPECT_EQ(e.code(), row.code);
        EXPECT_EQ(e.message(), QString::fromUtf8(row.message));
        EXPECT_FALSE(auth->currentUser());
    }

    await(auth->signIn(u"staff@quenby.example"_s, u"right1"_s));
    // The same kind of mistake has a different code here: signIn reports InvalidCredential, while
    // reauthenticate, where the account is already known, reports WrongPassword.
    const AuthError wrong = failureOf(auth->reauthenticate(u"wrong1"_s));
    EXPECT_EQ(wrong.code(), Code::WrongPassword);
    EXPECT_EQ(wrong.message(), u"Incorrect password."_s);
    service.requireRecentSignIn(true);
    // Lets more than a second pass, so that the sign-in above no longer counts as recent when the
    // password change arrives.
    processFor(1100);
    const AuthError old = failureOf(auth->changePassword(u"newpass1"_s));
    EXPECT_EQ(old.code(), Code::RequiresRecentLogin) << old.what();
    EXPECT_TRUE(auth->currentUser()) << "a refused change leaves the account signed in";

    CloudAuthOptions unreachable;
    unreachable.apiKey = service.apiKey();
    // Port 1 of the local machine is expected to have no listener, so the request fails at the
    // connection and must be reported as Network, not as an answer from the service.
    unreachable.identityToolkitUrl = QUrl(u"http://127.0.0.1:1"_s);
    CloudAuthService offline(unreachable, testNetwork(), secrets);
    const AuthError network = failureOf(asVoid(offline.signIn(u"staff@quenby.example"_s, u"right1"_s)));
    EXPECT_EQ(network.code(), Code::Network);
    EXPECT_TRUE(network.message().startsWith(u"Could not reach the sign-in service"_s)) << network.what();
}

TEST_F(CloudSignIn, AccountChangesGoThroughTheServiceAndKeepTheSession)
{
    service.addAccount(u"owner@quenby.example"_s, u"first1"_s);
    std::unique_ptr<CloudAuthService> auth = start();
    const AuthUser user = await(auth->signIn(u"owner@quenby.example"_s, u"first1"_s));
    await(auth->reauthenticate(u"first1"_s));

    await(auth->changePassword(u"second2"_s));
    EXPECT_EQ(auth->currentUser(), user);
    // Passing true forces an exchange, which would fail if the session still held a refresh token
    // that the password change had made useless.
    EXPECT_EQ(service.uidOf(await(auth->idToken(true))), user.uid) << "this session carries on with its new tokens";
    await(auth->signOut());
    EXPECT_EQ(await(auth->signIn(u"owner@quenby.example"_s, u"second2"_s)).uid, user.uid);

    // This sends a request and no more: the service keeps the old address until the link is
    // followed, and so does the session.
    await(auth->changeEmail(u"shop@quenby.example"_s));
    ASSERT_EQ(service.emailChangeRequests().size(), 1);
    EXPECT_EQ(service.emailChangeRequests().front().value(u"newEmail"_s).toString(), u"shop@quenby.example"_s);
    EXPECT_EQ(auth->currentUser()->email, u"owner@quenby.example"_s) << "nothing changes before the link is followed";
    // The account's own present address counts as taken too.
    EXPECT_EQ(failureOf(auth->changeEmail(u"owner@quenby.example"_s)).code(), Code::EmailAlreadyInUse);

    service.followEmailChangeLink();
    QSignalSpy changes(auth.get(), &AuthService::stateChanged);
    // The session learns of the new address through a renewal, which is why one is forced here.
    // The uid stays the same, yet stateChanged must still be raised, once.
    await(auth->idToken(true));
    EXPECT_EQ(auth->currentUser()->email, u"shop@quenby.example"_s);
    EXPECT_EQ(changes.count(), 1);
    // The first service is still alive, but the new one reads the shared secure store, so this
    // shows that the changed address was saved as well as held in memory.
    std::unique_ptr<CloudAuthService> restarted = start();
    EXPECT_EQ(restarted->currentUser()->email, u"shop@quenby.example"_s);
}

// An account change waits for a renewed token first; what happened meanwhile decides
// whether it may still go out.
TEST_F(CloudSignIn, AnAccountChangeIsRefusedWhenTheAccountOrTheServiceWentWhileItsTokenWasRenewed)
{
    service.addAccount(u"owner@quenby.example"_s, u"first1"_s);
    service.addAccount(u"till@quenby.example"_s, u"till11"_s);
    CloudAuthOptions early;
    early.refreshMargin = std::chrono::hours(2); // every token counts as about to expire
    const struct {
        const char* name;
        std::function<QCoro::Task<>(CloudAuthService&)> change;
        bool closes; // else another account signs in
        const char* refusal;
    } rows[] = {
        {"password, another account", [](CloudAuthService& a) { return a.changePassword(u"second2"_s); }, false,
            "The signed-in account changed before its password could be changed."},
        {"e-mail address, another account",
            [](CloudAuthService& a) { return a.changeEmail(u"shop@quenby.example"_s); }, false,
            "The signed-in account changed before its e-mail address could be changed."},
        {"password, service closed", [](CloudAuthService& a) { return a.changePassword(u"second2"_s); }, true,
            "The sign-in service was closed."},
        {"e-mail address, service closed",
            [](CloudAuthService& a) { return a.changeEmail(u"shop@quenby.example"_s); }, true,
            "The sign-in service was closed."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CloudAuthService> auth = start(early);
        await(auth->signIn(u"owner@quenby.example"_s, u"first1"_s));
        // The change starts running here and waits for its token, since the margin makes a renewal
        // necessary. Keeping the task without awaiting it leaves room to replace the account or
        // close the service before the change can be sent.
        QCoro::Task<> change = row.change(*auth);
        if (row.closes) {
            // Destroys the service while its coroutine is still waiting. The task must
            // nevertheless end, with an error, so the code that resumes may not rely on the
            // service still being there.
            auth.reset();
        } else {
            await(auth->signOut());
            await(auth->signIn(u"till@quenby.example"_s, u"till11"_s));
        }
        EXPECT_EQ(failureOf(std::move(change)).message(), QString::fromUtf8(row.refusal));
        // Takes the second account's session out of the shared store before the next row. A row
        // that closes the service leaves the owner's session behind; the next start() finds it and
        // the row signs in over it.
        if (auth)
            await(auth->signOut());
    }
    EXPECT_TRUE(service.emailChangeRequests().isEmpty()) << "no change was sent";
    std::unique_ptr<CloudAuthService> auth = start();
    // Signing in with the first password shows that neither of the password rows reached the
    // service, as the empty request list shows for the e-mail rows.
    EXPECT_NO_THROW(await(auth->signIn(u"owner@quenby.example"_s, u"first1"_s))) << "the password stands";
}

TEST_F(CloudSignIn, TheIdTokenIsRenewedBeforeItExpiresByOneExchangeForAllWhoAsk)
{
    service.addAccount(u"till@quenby.example"_s, u"right1"_s);
    CloudAuthOptions early;
    early.refreshMargin = std::chrono::hours(2); // every token counts as about to expire
    std::unique_ptr<CloudAuthService> auth = start(early);
    const AuthUser user = await(auth->signIn(u"till@quenby.example"_s, u"right1"_s));

    std::vector<QString> tokens(3);
    bool done[3] = {false, false, false};
    // The lambda captures nothing and takes pointers as parameters, because parameters are copied
    // into the coroutine frame while captures stay in the lambda object. The loop below drops the
    // tasks; a QCoro coroutine runs on without them, hence the separate flags.
    const auto ask = [](CloudAuthService* a, QString* out, bool* finished) -> QCoro::Task<> {
        *out = co_await a->idToken();
        *finished = true;
    };
    // All three requests are made before the event loop runs again, so they overlap. The wide
    // margin makes even the new token due for renewal, so one exchange is expected, not none and
    // not three.
    for (int i = 0; i < 3; ++i)
        ask(auth.get(), &tokens[i], &done[i]);
    ASSERT_TRUE(processUntil([&] { return done[0] && done[1] && done[2]; }));
    EXPECT_EQ(service.tokenExchanges(), 1);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_EQ(tokens[1], tokens[2]);
    EXPECT_EQ(service.uidOf(tokens[0]), user.uid);
}

TEST_F(CloudSignIn, ARefusedRenewalSignsOutWithAReadableMessage)
{
    service.addAccount(u"till@quenby.example"_s, u"right1"_s);
    std::unique_ptr<CloudAuthService> auth = start();
    await(auth->signIn(u"till@quenby.example"_s, u"right1"_s));
    service.revokeSessions();

    QSignalSpy changes(auth.get(), &AuthService::stateChanged);
    // Revoking spoils the refresh token, so an exchange is forced to meet the refusal. The failed
    // call itself must do the whole sign-out: clear the user, keep the reason, raise one change
    // and erase the saved session.
    const AuthError e = failureOf(askToken(auth.get(), true));
    EXPECT_EQ(e.code(), Code::NotSignedIn);
    EXPECT_EQ(e.message(), u"Your sign-in has expired. Please sign in again."_s);
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(auth->lastSignOutReason(), e.message());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(savedSession().has_value());
}

// The database refuses an ID token that has expired (401): the store asks for a fresh
// one, once, and sends the call again; when the renewal is refused the account is
// signed out and the call fails with the sign-in service's message.
TEST_F(CloudSignIn, TheCloudDatabaseRenewsAnExpiredTokenOnceThenSignsOutWhenRefused)
{
    service.addAccount(u"till@quenby.example"_s, u"right1"_s);
    std::unique_ptr<CloudAuthService> auth = start();
    await(auth->signIn(u"till@quenby.example"_s, u"right1"_s));
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> database = makeFakeFirestore(dir.path());
    // Ties the two fakes together: the database accepts a token as long as the sign-in service can
    // name its user, so expiring the tokens there brings a 401 here.
    database->setTokenCheck([this](const QString& token) { return service.uidOf(token).has_value(); });
    CloudAuthService* signedIn = auth.get();
    // The token source holds a plain pointer, so the auth service must outlive the store.
    // Declaring the store later ensures this, as locals are destroyed in reverse order.
    FirestoreRestStore store(fastOptions(database->baseUrl()), testNetwork(),
        [signedIn](bool refresh) { return signedIn->idToken(refresh); });

    await(store.set(u"users/u1"_s, {{u"storeId"_s, u"s1"_s}}));
    service.expireIdTokens();
    // Counted after the first write, so the difference covers the read alone: one request refused
    // with 401, then the same read answered with 200 after one exchange.
    const qsizetype before = database->received().size();
    EXPECT_EQ(await(store.get(u"users/u1"_s)).data.value(u"storeId"_s), u"s1"_s);
    ASSERT_EQ(database->received().size() - before, 2);
    EXPECT_EQ(database->received()[before].status, 401);
    EXPECT_EQ(database->received()[before + 1].status, 200);
    EXPECT_EQ(service.tokenExchanges(), 1);

    // Both tokens are now useless: the write is refused for its ID token, and the renewal that
    // follows is refused too.
    service.expireIdTokens();
    service.revokeSessions();
    auto listener = record(store, u"users/u1"_s);
    try {
        await(store.set(u"users/u1"_s, {{u"storeId"_s, u"s2"_s}}));
        ADD_FAILURE() << "the write went through";
    } catch (const ravelin::Error& e) {
        EXPECT_EQ(e.message(), u"Your sign-in has expired. Please sign in again."_s);
    }
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(auth->lastSignOutReason(), u"Your sign-in has expired. Please sign in again."_s);
    ASSERT_TRUE(processUntil([&] { return !listener->errors.isEmpty(); }));
    EXPECT_FALSE(listener->errors.front().isEmpty());
    // Read from the fake's own data, past the store, to show that the refused value s2 did not
    // arrive.
    EXPECT_EQ(await(database->data().get(u"users/u1"_s)).data.value(u"storeId"_s), u"s1"_s);
}
