/*
 * Drives registration, sign-in, sign-out and setup through the auth notifier and watches the
 * status provider for the result. A call answers with an empty optional on success or with the
 * message to show on refusal. The status may follow later, so the tests poll for it before taking
 * the next step.
 */
#include "support/core/signed_in_store.h"

#include "platform/crash_log.h"
#include "providers/auth_provider.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class Auth : public test::SignedInStore {
protected:
    AuthNotifier& notifier() { return container->notifier(authNotifierProvider); }
    AuthStatus status() { return container->read(authNotifierProvider); }
};

TEST_F(Auth, RefusedSignInsSayWhyAndNothingMore)
{
    start();
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::loggedOut; }));
    // The address is registered with spaces around it, yet the later attempts without them find
    // the same account, so registration trims too.
    EXPECT_EQ(await(notifier().registerAccount("  ann@kestrel.example ", "secret1")), std::nullopt);
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
    // Signing out first means a refused attempt that wrongly changed the status would show in the
    // loggedOut check after the loop.
    await(notifier().signOut());
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::loggedOut; }));

    const struct {
        const char* name;
        const char* email;
        const char* password;
        const char* message;
    } cases[] = {
        {"wrong password", "ann@kestrel.example", "secret2", "Incorrect e-mail or password."},
        {"unknown account", "bob@kestrel.example", "secret1", "Incorrect e-mail or password."},
        {"malformed e-mail", "ann.kestrel.example", "secret1", "That does not look like an e-mail address."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(await(notifier().signIn(c.email, c.password)), std::optional<QString>(c.message));
    }
    EXPECT_EQ(await(notifier().registerAccount("ann@kestrel.example", "secret1")),
        std::optional<QString>("An account already exists for that e-mail address."));
    EXPECT_EQ(status(), AuthStatus::loggedOut);
    // An absent log reads as an empty string, which passes the two checks below.
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_FALSE(log.contains("secret1"));
    EXPECT_FALSE(log.contains("secret2"));

    EXPECT_EQ(await(notifier().signIn(" ann@kestrel.example ", "secret1")), std::nullopt) << "the e-mail is trimmed";
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
}

TEST_F(Auth, CompletingSetupSignsInWithoutReadingTheMembershipAgain)
{
    start();
    await(notifier().registerAccount("ann@kestrel.example", "secret1"));
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
    notifier().completeSetup();
    EXPECT_EQ(status(), AuthStatus::loggedIn);
    // Running the event loop for a while gives a late membership read the chance to overwrite
    // loggedIn; without it the second check would only repeat the first.
    test::processFor(100);
    EXPECT_EQ(status(), AuthStatus::loggedIn);
}

} // namespace
