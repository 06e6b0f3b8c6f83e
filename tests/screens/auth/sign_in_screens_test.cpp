/*
 * Drives the login, register and setup screens one at a time in a bare window, with no router.
 * SetUp leaves Ann's account on the service and nobody signed in. A test then puts a screen in the
 * window, fills fields, clicks, and pumps events until the auth status, a preference or a message
 * changes. The paths that a screen asks for are only collected in a list, so a screen stays in
 * place even after it has succeeded.
 */
#include "auth_test_helpers.h"

#include "providers/auth_provider.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/setup_screen.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

class SignInScreens : public test::SignedInStore {
protected:
    // The order matters: the initial state must be known before an account is registered, and
    // registering also signs in, so Ann is signed out again. Waiting for loggedOut keeps a late
    // status change from reaching a screen under test.
    void SetUp() override
    {
        SignedInStore::SetUp();
        start();
        ASSERT_TRUE(processUntil([&] { return auth->hasInitialState(); }));
        await(auth->registerAccount("ann@kestrel.example", "correct horse"));
        await(auth->signOut());
        ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::loggedOut; }));
    }
    // The window owns the screen, and a second call deletes the screen shown before, so pointers
    // into that one must be dropped, as the first test does when it assigns screen again.
    template <typename Screen, typename... Args>
    Screen* show(Args&&... args)
    {
        auto* screen = new Screen(*container, std::forward<Args>(args)...);
        window.setCentralWidget(screen);
        window.show();
        return screen;
    }
    auth::LoginScreen* login() { return show<auth::LoginScreen>([this](const QString& l) { visited.append(l); }); }
    AuthStatus status() { return container->read(authNotifierProvider); }
    ui::BusyButton* busyButton(QWidget* screen, const QString& text)
    {
        return qobject_cast<ui::BusyButton*>(test::button(screen, text));
    }

    QMainWindow window;
    QStringList visited;
};

TEST_F(SignInScreens, TheRememberedEmailIsFilledInAndFocusMovesToThePassword)
{
    prefs->setString(auth::LoginScreen::kRememberedEmailKey, "ann@kestrel.example");
    auto* screen = login();
    EXPECT_EVENTUALLY_EQ(test::field(screen, "Email")->text(), "ann@kestrel.example");
    EXPECT_TRUE(screen->findChild<QCheckBox*>()->isChecked());
    EXPECT_EVENTUALLY_TRUE(test::field(screen, "Password")->edit()->hasFocus());
    EXPECT_EQ(test::field(screen, "Password")->edit()->echoMode(), QLineEdit::Password);
    test::field(screen, "Password")->visibilityToggle()->trigger();
    EXPECT_EQ(test::field(screen, "Password")->edit()->echoMode(), QLineEdit::Normal);

    // A key that is present but empty fills in nothing, yet the box stays ticked.
    prefs->setString(auth::LoginScreen::kRememberedEmailKey, "");
    screen = login();
    EXPECT_EQ(test::field(screen, "Email")->text(), "") << "an empty remembered text is ignored";
    EXPECT_TRUE(screen->findChild<QCheckBox*>()->isChecked());
}

TEST_F(SignInScreens, SignInChecksOnlyEmptinessAndRemembersTheTrimmedEmail)
{
    prefs->setString(auth::LoginScreen::kRememberedEmailKey, "old@kestrel.example");
    auto* screen = login();
    test::field(screen, "Email")->setText("");
    test::button(screen, "Sign In")->click();
    EXPECT_EQ(test::field(screen, "Email")->error(), "Required");
    EXPECT_EQ(test::field(screen, "Password")->error(), "Required");

    // No at sign passes the form; the account service answers.
    test::type(test::field(screen, "Email"), "ann.kestrel.example");
    // Three spaces are enough to pass the password's check, since it is not trimmed.
    test::type(test::field(screen, "Password"), "   ");
    QTest::keyClick(test::field(screen, "Password")->edit(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return !test::transientMessages(screen).isEmpty(); }));
    EXPECT_EQ(test::transientMessages(screen), QStringList{"That does not look like an e-mail address."});
    // The address is stored only after a sign-in that succeeds, so a refused attempt leaves the
    // old one.
    EXPECT_EQ(prefs->getString(auth::LoginScreen::kRememberedEmailKey), "old@kestrel.example");

    test::field(screen, "Email")->setText("  ann@kestrel.example ");
    test::field(screen, "Password")->setText("wrong horse");
    test::button(screen, "Sign In")->click();
    // Messages pile up on the screen, so the second attempt is recognised by a count of two.
    ASSERT_TRUE(processUntil([&] { return test::transientMessages(screen).size() == 2; }));
    EXPECT_EQ(test::transientMessages(screen).last(), "Incorrect e-mail or password.");
    EXPECT_EQ(test::field(screen, "Password")->text(), "wrong horse") << "the form keeps what was typed";

    test::field(screen, "Password")->setText("correct horse");
    test::button(screen, "Sign In")->click();
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
    EXPECT_EQ(prefs->getString(auth::LoginScreen::kRememberedEmailKey), "ann@kestrel.example");
    EXPECT_TRUE(visited.isEmpty()) << "the router moves on, not the screen";
}

TEST_F(SignInScreens, SigningInWithTheBoxUntickedForgetsTheEmail)
{
    prefs->setString(auth::LoginScreen::kRememberedEmailKey, "ann@kestrel.example");
    auto* screen = login();
    screen->findChild<QCheckBox*>()->setChecked(false);
    test::type(test::field(screen, "Password"), "correct horse");
    test::button(screen, "Sign In")->click();
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
    EXPECT_TRUE(processUntil([&] { return !prefs->contains(auth::LoginScreen::kRememberedEmailKey); }));
}

TEST_F(SignInScreens, RegistrationFormChecks)
{
    auto* screen = show<auth::RegisterScreen>([this](const QString& l) { visited.append(l); });
    const struct {
        const char* name;
        const char* email;
        const char* password;
        const char* confirmation;
        // An empty string means that the field shows no error. The third row differs by one
        // trailing space in the confirmation, so passwords are compared exactly. In the fourth,
        // two spaces are an empty name while six spaces are an acceptable password: the name is
        // trimmed and the password is not.
        QStringList errors; // name, email, password, confirmation
    } cases[] = {
        {"", "", "", "", {"Required", "Required", "Required", "Required"}},
        {"Bea", "bea.kestrel.example", "12345", "12345", {"", "Enter a valid email", "At least 6 characters", ""}},
        {"Bea", "bea@kestrel.example", "123456", "123456 ", {"", "", "", "Passwords do not match"}},
        {"  ", "bea@kestrel.example", "      ", "      ", {"Required", "", "", ""}},
    };
    // The one screen is reused, so a row also checks that errors from the row before go away: the
    // name is Required in the first row and must show nothing in the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::field(screen, "Your name")->setText(c.name);
        test::field(screen, "Email")->setText(c.email);
        test::field(screen, "Password")->setText(c.password);
        test::field(screen, "Confirm password")->setText(c.confirmation);
        test::button(screen, "Create Account")->click();
        const QStringList errors{test::field(screen, "Your name")->error(), test::field(screen, "Email")->error(),
            test::field(screen, "Password")->error(), test::field(screen, "Confirm password")->error()};
        EXPECT_EQ(errors, c.errors);
    }
    EXPECT_EQ(status(), AuthStatus::loggedOut);

    test::field(screen, "Your name")->setText("Bea");
    test::field(screen, "Email")->setText("ann@kestrel.example");
    test::field(screen, "Password")->setText("123456");
    test::field(screen, "Confirm password")->setText("123456");
    // Return in the last field submits like the button. The form is valid this time, and the
    // refusal comes from the service, where SetUp registered this address.
    QTest::keyClick(test::field(screen, "Confirm password")->edit(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return !test::transientMessages(screen).isEmpty(); }));
    EXPECT_EQ(test::transientMessages(screen), QStringList{"An account already exists for that e-mail address."});

    // Spaces around the address pass the form's check. On success the new account is signed in at
    // once and has no organisation, hence needsSetup.
    test::field(screen, "Email")->setText(" bea@kestrel.example ");
    test::button(screen, "Create Account")->click();
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));

    // Both ways back ask for the same path, and the exact list of two shows that the successful
    // registration asked for none.
    screen->findChild<QAbstractButton*>("backButton")->click();
    test::button(screen, "Already have an account? Sign in")->click();
    EXPECT_EQ(visited, (QStringList{"/login", "/login"}));
}

TEST_F(SignInScreens, SetupFormChecksAndTheErrorPanel)
{
    await(auth->signIn("ann@kestrel.example", "correct horse"));
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::needsSetup; }));
    auto* screen = show<auth::SetupScreen>();
    EXPECT_EQ(screen->mode(), auth::SetupScreen::Mode::Create);
    // Two pairs of buttons differ only in a capital: "Create organisation" and "Join organisation"
    // switch the mode, "Create Organisation" and "Join Organisation" submit the form.
    test::button(screen, "Create Organisation")->click();
    EXPECT_EQ(test::field(screen, "Business name")->error(), "Required");
    EXPECT_EQ(test::field(screen, "Shopify store URL")->error(), "Required");
    EXPECT_EQ(test::field(screen, "Shopify Admin API access token")->error(), "Required");
    // One has no dot and the other is nothing but dots, so a dot alone does not make a store URL.
    for (const char* url : {"kestrel", "..."}) {
        test::field(screen, "Shopify store URL")->setText(url);
        test::button(screen, "Create Organisation")->click();
        EXPECT_EQ(test::field(screen, "Shopify store URL")->error(), "Enter a valid store URL") << url;
    }

    test::button(screen, "Join organisation")->click();
    EXPECT_EQ(screen->mode(), auth::SetupScreen::Mode::Join);
    ui::FormField* code = test::field(screen, "Invite code");
    test::type(code, "abc12");
    EXPECT_EQ(code->text(), "ABC12") << "letters are typed as capitals";
    QTest::keyClick(code->edit(), Qt::Key_Return);
    EXPECT_EQ(code->error(), "Invite codes are 6 characters");
    // Two spaces give Required and not the length message: the text is trimmed before its length
    // is judged.
    code->setText("  ");
    test::button(screen, "Join Organisation")->click();
    EXPECT_EQ(code->error(), "Required");
    // Six characters satisfy the form, so the code is looked up. No store has it, and the failure
    // goes to the screen's error panel.
    code->setText("abc123");
    test::button(screen, "Join Organisation")->click();
    ASSERT_TRUE(processUntil([&] { return !screen->errorText().isEmpty(); }));
    EXPECT_EQ(screen->errorText(), "Invalid invite code. Please check and try again.");
    EXPECT_FALSE(busyButton(screen, "Join Organisation")->isBusy());
    test::button(screen, "Create organisation")->click();
    EXPECT_EQ(screen->errorText(), "Invalid invite code. Please check and try again.") << "switching keeps the panel";
}

TEST_F(SignInScreens, SetupIsPrefilledFromThisDevice)
{
    // Plain settings come from the preferences and the access token from the secure store. The
    // screen is shown with nobody signed in, as the prefill needs only this device.
    prefs->setString("shopify_store_url", "kestrel.myshopify.com");
    prefs->setString("branding_shop_name", "Kestrel Spirits");
    prefs->setString("business_vat_number", "");
    await(secrets->write("shopify_access_token", "shpat_1"));
    auto* screen = show<auth::SetupScreen>();
    // The secret may arrive after the screen is built, so it is waited for first.
    ASSERT_TRUE(processUntil([&] { return test::field(screen, "Shopify Admin API access token")->text() == "shpat_1"; }));
    EXPECT_EQ(test::field(screen, "Shopify store URL")->text(), "kestrel.myshopify.com");
    EXPECT_EQ(test::field(screen, "Business name")->text(), "Kestrel Spirits");
    EXPECT_EQ(test::field(screen, "VAT number (optional)")->text(), "");
    EXPECT_EQ(test::field(screen, "Anthropic API key (optional)")->text(), "");
}

} // namespace
