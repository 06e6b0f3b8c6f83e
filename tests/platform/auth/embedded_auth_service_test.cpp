#include "platform/auth/embedded_auth_service.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

namespace ravelin::platform {
void PrintTo(const AuthUser& user, std::ostream* out)
{
    *out << "AuthUser{" << user.uid.toStdString() << ", " << user.email.toStdString() << "}";
}
} // namespace ravelin::platform

using namespace ravelin::platform;
using namespace std::chrono_literals;
using ravelin::test::await;
using Code = AuthError::Code;

namespace {

const QString kPassword = QStringLiteral("correct horse");

template <typename T>
std::optional<AuthError> failureOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (const AuthError& e) {
        return e;
    }
    return std::nullopt;
}

class EmbeddedAuthServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A service on the shared file whose first state has been reported.
    std::unique_ptr<EmbeddedAuthService> open(const QString& installation = QStringLiteral("till-1"))
    {
        auto service = std::make_unique<EmbeddedAuthService>(path, installation, [this] { return now; });
        EXPECT_TRUE(ravelin::test::processUntil([&] { return service->hasInitialState(); }));
        return service;
    }

    QByteArray storedBytes() const
    {
        QByteArray bytes;
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile file(path + suffix);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("local_store.sqlite"));
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

TEST_F(EmbeddedAuthServiceTest, ReportsTheFirstStateOnceAfterConstruction)
{
    EmbeddedAuthService service(path, QStringLiteral("till-1"));
    QSignalSpy changes(&service, &AuthService::stateChanged);
    EXPECT_FALSE(service.hasInitialState());
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(ravelin::test::processUntil([&] { return service.hasInitialState(); }));
    ravelin::test::processFor(50);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(service.currentUser(), std::nullopt);
}

TEST_F(EmbeddedAuthServiceTest, StartsSignedOutWhenItsFileCannotBeOpened)
{
    EmbeddedAuthService service(folder.path(), QStringLiteral("till-1"));
    ASSERT_TRUE(ravelin::test::processUntil([&] { return service.hasInitialState(); }));
    EXPECT_EQ(service.currentUser(), std::nullopt);

    const std::optional<AuthError> error = failureOf(service.signIn(QStringLiteral("owner@example.com"), kPassword));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), Code::Other);
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("The local account store could not be used: ")))
        << error->message().toStdString();
}

TEST_F(EmbeddedAuthServiceTest, RegistersSignsOutAndSignsInAgain)
{
    auto service = open();
    QSignalSpy changes(service.get(), &AuthService::stateChanged);

    const AuthUser created = await(service->registerAccount(QStringLiteral("  Owner@Example.com "), kPassword));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{28}$")).match(created.uid).hasMatch())
        << created.uid.toStdString();
    EXPECT_EQ(created.email, QStringLiteral("Owner@Example.com"));
    EXPECT_FALSE(created.isAnonymous);
    EXPECT_EQ(service->currentUser(), created);
    EXPECT_EQ(changes.count(), 1);

    await(service->signOut());
    EXPECT_EQ(service->currentUser(), std::nullopt);
    EXPECT_EQ(changes.count(), 2);

    // The address is trimmed and compared without regard to case.
    EXPECT_EQ(await(service->signIn(QStringLiteral(" owner@EXAMPLE.com"), kPassword)), created);
    EXPECT_EQ(service->currentUser(), created);
    EXPECT_EQ(changes.count(), 3);

    const AuthUser second = await(service->registerAccount(QStringLiteral("second@example.com"), kPassword));
    EXPECT_NE(second.uid, created.uid);
    EXPECT_EQ(service->currentUser(), second);
}

TEST_F(EmbeddedAuthServiceTest, RestoresTheSessionOfItsInstallation)
{
    AuthUser user;
    {
        auto first = open();
        user = await(first->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    }
    EXPECT_EQ(open()->currentUser(), user);
    EXPECT_EQ(open(QStringLiteral("till-2"))->currentUser(), std::nullopt);

    await(open()->signOut());
    EXPECT_EQ(open()->currentUser(), std::nullopt);
}

TEST_F(EmbeddedAuthServiceTest, RefusesWithACodeAndAReadableMessage)
{
    auto service = open();
    await(service->registerAccount(QStringLiteral("taken@example.com"), kPassword));
    await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    auto signedOut = open(QStringLiteral("till-2"));

    using Action = std::function<std::optional<AuthError>(EmbeddedAuthService&)>;
    struct Row {
        const char* name;
        bool signedIn;
        Action action;
        Code code;
        QString message;
    };
    const QString invalidEmail = QStringLiteral("That does not look like an e-mail address.");
    const QString weak = QStringLiteral("The password must be at least 6 characters.");
    const QString notSignedIn = QStringLiteral("Not signed in.");
    const Row rows[] = {
        {"register without an at sign", true,
         [](auto& s) { return failureOf(s.registerAccount(QStringLiteral("owner.example.com"), kPassword)); },
         Code::InvalidEmail, invalidEmail},
        {"register without a domain", true,
         [](auto& s) { return failureOf(s.registerAccount(QStringLiteral("owner@example"), kPassword)); },
         Code::InvalidEmail, invalidEmail},
        {"register with a blank inside", true,
         [](auto& s) { return failureOf(s.registerAccount(QStringLiteral("own er@example.com"), kPassword)); },
         Code::InvalidEmail, invalidEmail},
        {"register with 5 characters", true,
         [](auto& s) {
             return failureOf(s.registerAccount(QStringLiteral("new@example.com"), QStringLiteral("12345")));
         },
         Code::WeakPassword, weak},
        {"register a taken address in other case", true,
         [](auto& s) { return failureOf(s.registerAccount(QStringLiteral(" TAKEN@example.com"), kPassword)); },
         Code::EmailAlreadyInUse, QStringLiteral("An account already exists for that e-mail address.")},
        {"sign in with a wrong password", true,
         [](auto& s) { return failureOf(s.signIn(QStringLiteral("taken@example.com"), QStringLiteral("wrong one"))); },
         Code::InvalidCredential, QStringLiteral("Incorrect e-mail or password.")},
        {"sign in with an unknown address", true,
         [](auto& s) { return failureOf(s.signIn(QStringLiteral("nobody@example.com"), kPassword)); },
         Code::InvalidCredential, QStringLiteral("Incorrect e-mail or password.")},
        {"sign in with a malformed address", true,
         [](auto& s) { return failureOf(s.signIn(QStringLiteral("taken"), kPassword)); }, Code::InvalidEmail,
         invalidEmail},
        {"re-authenticate with a wrong password", true,
         [](auto& s) { return failureOf(s.reauthenticate(QStringLiteral("wrong one"))); }, Code::WrongPassword,
         QStringLiteral("Incorrect password.")},
        {"change to a weak password", true,
         [](auto& s) { return failureOf(s.changePassword(QStringLiteral("     "))); }, Code::WeakPassword, weak},
        {"change to a taken address", true,
         [](auto& s) { return failureOf(s.changeEmail(QStringLiteral("Taken@Example.com"))); },
         Code::EmailAlreadyInUse, QStringLiteral("An account already exists for that e-mail address.")},
        {"change to a malformed address", true,
         [](auto& s) { return failureOf(s.changeEmail(QStringLiteral("@example.com"))); }, Code::InvalidEmail,
         invalidEmail},
        {"re-authenticate signed out", false, [](auto& s) { return failureOf(s.reauthenticate(kPassword)); },
         Code::NotSignedIn, notSignedIn},
        {"change password signed out", false,
         [](auto& s) { return failureOf(s.changePassword(QStringLiteral("another password"))); }, Code::NotSignedIn,
         notSignedIn},
        {"change e-mail signed out", false,
         [](auto& s) { return failureOf(s.changeEmail(QStringLiteral("new@example.com"))); }, Code::NotSignedIn,
         notSignedIn},
        {"identity token signed out", false, [](auto& s) { return failureOf(s.idToken()); }, Code::NotSignedIn,
         notSignedIn},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<AuthError> error = row.action(row.signedIn ? *service : *signedOut);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), row.code);
        EXPECT_EQ(error->message(), row.message);
    }
    EXPECT_EQ(service->currentUser()->email, QStringLiteral("owner@example.com"));
}

TEST_F(EmbeddedAuthServiceTest, UnknownAccountsAndWrongPasswordsLookAlike)
{
    auto service = open();
    constexpr int kAccounts = 3;
    const auto ownerOf = [](int k) { return QStringLiteral("owner%1@example.com").arg(k); };
    for (int k = 0; k < kAccounts; ++k) {
        await(service->registerAccount(ownerOf(k), kPassword));
        await(service->signOut());
    }

    // The shortest of many tries is the cost of the check itself: delays only add. The
    // two are tried in turn, so that a busy machine slows both alike, and over several
    // accounts, so that a busy spell rarely covers every try of one kind.
    std::optional<AuthError> unknown;
    std::optional<AuthError> wrong;
    qint64 unknownTime = std::numeric_limits<qint64>::max();
    qint64 wrongTime = std::numeric_limits<qint64>::max();
    const auto timed = [&](const QString& email, const QString& password, std::optional<AuthError>& error, qint64& best) {
        QElapsedTimer timer;
        timer.start();
        error = failureOf(service->signIn(email, password));
        best = std::min(best, timer.nsecsElapsed());
    };
    // Four tries of each address stay within the failures it may make before it is locked.
    for (int k = 0; k < kAccounts; ++k) {
        for (int i = 0; i < 4; ++i) {
            timed(QStringLiteral("nobody%1@example.com").arg(k), kPassword, unknown, unknownTime);
            timed(ownerOf(k), QStringLiteral("wrong one"), wrong, wrongTime);
        }
    }

    ASSERT_TRUE(unknown && wrong);
    EXPECT_EQ(unknown->code(), wrong->code());
    EXPECT_EQ(unknown->message(), wrong->message());
    EXPECT_GT(unknownTime, wrongTime / 2);
}

TEST_F(EmbeddedAuthServiceTest, LocksAnAddressOutAfterFiveFailuresForAMinute)
{
    auto service = open();
    await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    await(service->registerAccount(QStringLiteral("other@example.com"), kPassword));
    await(service->signOut());
    const auto codeOf = [&](const QString& email, const QString& password) {
        const std::optional<AuthError> error = failureOf(service->signIn(email, password));
        return error ? std::optional(error->code()) : std::nullopt;
    };
    const QString owner = QStringLiteral("owner@example.com");
    const QString wrong = QStringLiteral("wrong one");

    // Failures older than five minutes no longer count.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(codeOf(owner, wrong), Code::InvalidCredential);
    now += 5min;
    EXPECT_EQ(codeOf(owner, wrong), Code::InvalidCredential);
    EXPECT_EQ(codeOf(owner, kPassword), std::nullopt);

    // A success clears the count; five fresh failures lock the address, whatever case it is typed in.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(codeOf(owner, wrong), Code::InvalidCredential);
    const std::optional<AuthError> refused = failureOf(service->signIn(QStringLiteral("OWNER@example.com"), kPassword));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code(), Code::TooManyAttempts);
    EXPECT_EQ(refused->message(), QStringLiteral("Too many attempts. Try again in a minute."));
    EXPECT_EQ(codeOf(QStringLiteral("other@example.com"), kPassword), std::nullopt);

    now += 59s;
    EXPECT_EQ(codeOf(owner, kPassword), Code::TooManyAttempts);
    now += 1s;
    EXPECT_EQ(codeOf(owner, kPassword), std::nullopt);
    EXPECT_EQ(service->currentUser()->email, owner);
}

TEST_F(EmbeddedAuthServiceTest, WrongPasswordsAtReauthenticationCountTowardsTheLockout)
{
    auto service = open();
    await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(failureOf(service->reauthenticate(QStringLiteral("wrong one")))->code(), Code::WrongPassword);
    EXPECT_EQ(failureOf(service->reauthenticate(kPassword))->code(), Code::TooManyAttempts);
    now += 60s;
    EXPECT_EQ(failureOf(service->reauthenticate(kPassword)), std::nullopt);
}

TEST_F(EmbeddedAuthServiceTest, KeepsOnlyHashesInAPrivateFile)
{
    const QString first = QStringLiteral("Plain-Text-Secret-One");
    const QString second = QStringLiteral("Plain-Text-Secret-Two");
    {
        auto service = open();
        await(service->registerAccount(QStringLiteral("owner@example.com"), first));
        await(service->changePassword(second));
        await(service->signOut());
        await(service->signIn(QStringLiteral("owner@example.com"), second));
        EXPECT_EQ(failureOf(service->signIn(QStringLiteral("owner@example.com"), first))->code(),
                  Code::InvalidCredential);

        const QByteArray bytes = storedBytes();
        EXPECT_TRUE(bytes.contains("$argon2id$"));
        for (const QString& password : {first, second}) {
            EXPECT_FALSE(bytes.contains(password.toUtf8()));
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()),
                                                   password.size() * 2)));
        }
    }
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile(path).permissions() & others);

    // A file that the document store created first with wider permissions is narrowed.
    const QString shared = folder.filePath(QStringLiteral("shared.sqlite"));
    {
        QFile created(shared);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                               | QFileDevice::ReadOther);
    }
    EmbeddedAuthService service(shared, QStringLiteral("till-1"));
    ASSERT_TRUE(ravelin::test::processUntil([&] { return service.hasInitialState(); }));
    EXPECT_FALSE(QFile(shared).permissions() & others);
#endif
}

TEST_F(EmbeddedAuthServiceTest, ChangesTheAddressAtOnceAndThePassword)
{
    auto service = open();
    const AuthUser user = await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    QSignalSpy changes(service.get(), &AuthService::stateChanged);

    await(service->reauthenticate(kPassword));
    await(service->changeEmail(QStringLiteral(" New.Owner@example.com ")));
    EXPECT_EQ(service->currentUser(), (AuthUser{user.uid, QStringLiteral("New.Owner@example.com"), false}));
    EXPECT_EQ(changes.count(), 1);

    await(service->changePassword(QStringLiteral("a new password")));
    await(service->signOut());
    EXPECT_EQ(failureOf(service->signIn(QStringLiteral("owner@example.com"), kPassword))->code(),
              Code::InvalidCredential);
    EXPECT_EQ(failureOf(service->signIn(QStringLiteral("new.owner@example.com"), kPassword))->code(),
              Code::InvalidCredential);
    EXPECT_EQ(await(service->signIn(QStringLiteral("new.owner@example.com"), QStringLiteral("a new password"))).uid,
              user.uid);

    // The old address is free again.
    EXPECT_NE(await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword)).uid, user.uid);
}

TEST_F(EmbeddedAuthServiceTest, KeepsOneIdentityTokenPerSession)
{
    auto service = open();
    await(service->registerAccount(QStringLiteral("owner@example.com"), kPassword));
    const QString token = await(service->idToken());
    EXPECT_GE(token.size(), 40);
    EXPECT_EQ(await(service->idToken()), token);
    const QString refreshed = await(service->idToken(true));
    EXPECT_NE(refreshed, token);

    await(service->signOut());
    await(service->signIn(QStringLiteral("owner@example.com"), kPassword));
    const QString next = await(service->idToken());
    EXPECT_NE(next, refreshed);
    EXPECT_FALSE(storedBytes().contains(next.toLatin1()));
}

} // namespace
