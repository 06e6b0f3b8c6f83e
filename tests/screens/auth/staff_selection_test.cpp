/*
 * Checks the screen where staff choose who is at the till, and the override that gets past it with
 * the account password. The fixture signs in and keeps the role and user lists subscribed; tests
 * save users through the provider, show the screen and watch currentAppUserProvider for the
 * outcome. A tile leads through a PIN dialog to its own user, while the override picks an Admin
 * user itself or, where the store has none, another user with Admin rights for the session.
 */
#include "auth_test_helpers.h"

#include "platform/auth/pin_hash.h"
#include "providers/accounts/staff_providers.h"
#include "screens/auth/admin_override_dialog.h"
#include "screens/auth/pin_dialog.h"
#include "screens/auth/user_selection_screen.h"
#include "screens/auth/user_tile.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

class StaffSelection : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        signIn();
        // The callbacks do nothing; the held subscriptions keep the two providers in use, so their
        // lists stay loaded between the reads in the tests.
        keepRoles = container->listen(appRolesProvider, [](const auto&, const auto&) {});
        keepUsers = container->listen(appUsersProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(processUntil([&] { return !container->read(appRolesProvider).valueOr({}).isEmpty(); }));
    }
    // Only for an id that is not stored yet: the wait ends when the list has grown, and replacing
    // a user would not make it grow. Users made here share the PIN 1357.
    void addUser(const QString& id, const QString& name, const QString& roleName, bool active = true)
    {
        const AppUser user{.id = id, .name = name, .pinHash = platform::PinHash::legacyDigest("1357"),
            .roleId = AppRole::systemRoleId(roleName), .isActive = active, .lastUpdated = now};
        const qsizetype before = users().size();
        await(container->notifier(appUsersProvider).save(user));
        ASSERT_TRUE(processUntil([&] { return users().size() > before; }));
    }
    QList<AppUser> users() { return container->read(appUsersProvider).valueOr({}); }
    std::optional<AppUser> selected() { return container->read(currentAppUserProvider); }
    auth::UserSelectionScreen* showScreen()
    {
        auto* screen = new auth::UserSelectionScreen(*container);
        window.setCentralWidget(screen);
        window.show();
        return screen;
    }
    QStringList tileNames(QWidget* screen)
    {
        QStringList names;
        for (const auth::UserTile* tile : screen->findChildren<auth::UserTile*>())
            names.append(tile->user().name);
        return names;
    }
    auth::AdminOverrideDialog* openOverride(QWidget* screen)
    {
        screen->findChild<QAbstractButton*>("adminOverrideButton")->click();
        return test::openDialog<auth::AdminOverrideDialog>();
    }

    QMainWindow window;
    state::Subscription keepRoles;
    state::Subscription keepUsers;
};

TEST_F(StaffSelection, ActiveUsersAreTilesThatOpenTheirPinDialog)
{
    addUser("u1", "Bea Cole", "Bar");
    addUser("u2", "Ann Lee", "Admin");
    addUser("u3", "Cal", "Bar", false);
    auto* screen = showScreen();
    // Bea was saved first and Ann comes first, so tiles go by name. Cal is inactive and has no
    // tile.
    EXPECT_EQ(tileNames(screen), (QStringList{"Ann Lee", "Bea Cole"}));
    screen->findChildren<auth::UserTile*>().first()->click();
    auto* pin = test::openDialog<auth::PinDialog>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->windowTitle(), "Enter PIN — Ann Lee");
    test::type(pin->pinField(), "1357");
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    EXPECT_EQ(selected()->id, "u2");
}

TEST_F(StaffSelection, TileColoursAndNames)
{
    // With a one-character text the colour index is the character code modulo 6: 6 * 20 is 120,
    // remainder 0, and "a" is 97 = 6 * 16 + 1, remainder 1, the second colour.
    EXPECT_EQ(auth::UserTile::colourFor(QString(QChar(6 * 20))), QColor(0x1565C0)) << "a multiple of 6 takes the first";
    EXPECT_EQ(auth::UserTile::colourFor("a"), QColor(0x2E7D32)); // 97 % 6 == 1
    // Too long for two lines at this width, so the second ends in an ellipsis, U+2026.
    const QStringList lines = auth::UserTile::nameLines(
        "Bartholomew Alexander Fitzwilliam-Worthington the Third of Kestrel", QFont(), 112);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST_F(StaffSelection, WithNoActiveUserTheOverrideMaySelectAnInactiveAdmin)
{
    addUser("u1", "Bea", "Bar", false);
    addUser("u2", "Ann", "Admin", false);
    auto* screen = showScreen();
    EXPECT_TRUE(tileNames(screen).isEmpty());
    EXPECT_EQ(screen->findChild<QLabel*>("noActiveUsers")->text(), "No active users configured. Ask your administrator.");

    // The dialog goes away by itself once the override succeeds; the QPointer then turns null,
    // which the test waits for.
    QPointer<auth::AdminOverrideDialog> dialog = openOverride(screen);
    ASSERT_TRUE(dialog);
    dialog->confirm();
    EXPECT_EQ(dialog->passwordField()->error(), "Enter your sign-in password.");
    EXPECT_EVENTUALLY_EQ(test::cutOff(dialog), "") << "the dialog grows for the error";

    test::type(dialog->passwordField(), "wrong horse");
    QTest::keyClick(dialog->passwordField()->edit(), Qt::Key_Return);
    // The password is verified asynchronously, so the button is still busy when the key press
    // returns.
    EXPECT_TRUE(dialog->overrideButton()->isBusy());
    ASSERT_TRUE(processUntil([&] { return !dialog->overrideButton()->isBusy(); }));
    EXPECT_EQ(dialog->passwordField()->error(), "Incorrect password.");
    EXPECT_EQ(dialog->passwordField()->text(), "wrong horse");
    EXPECT_FALSE(selected());

    // Typing adds to what is there, and the refused password was kept.
    dialog->passwordField()->edit()->clear();
    test::type(dialog->passwordField(), "correct horse");
    dialog->confirm();
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    // Both users are inactive; u2 is taken for its Admin role, not its place in the list.
    EXPECT_EQ(selected()->id, "u2");
    EXPECT_TRUE(processUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(test::transientMessages(&window), QStringList{auth::AdminOverrideDialog::kGranted});
}

TEST_F(StaffSelection, TheOverrideWaitsForTheRolesBeforeItChoosesTheAdmin)
{
    addUser("u1", "Bea", "Bar");
    addUser("u2", "Zoe", "Admin");
    auto* screen = showScreen();
    QPointer<auth::AdminOverrideDialog> dialog = openOverride(screen);
    ASSERT_TRUE(dialog);
    // Typed while the roles are still loaded, so that confirm is the first step to meet the gap.
    test::type(dialog->passwordField(), "correct horse");
    // The roles are read again from scratch, as at a start: none is held meanwhile.
    keepRoles = {};
    // The old subscription is dropped before the provider is invalidated, and the new one is taken
    // only after the check that no value is held. confirm then runs with the roles still loading.
    container->invalidate(appRolesProvider);
    ASSERT_FALSE(container->read(appRolesProvider).hasValue());
    keepRoles = container->listen(appRolesProvider, [](const auto&, const auto&) {});
    dialog->confirm();
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    EXPECT_EQ(selected()->id, "u2") << "the Admin, not the first user of the list";
}

TEST_F(StaffSelection, OnAStoreWithoutAnAdminUserTheOverrideGrantsAdminUntilOneIsMade)
{
    // Made by an older version: the first user was given a role without Settings.
    addUser("u1", "Sam", "Shop Assistant");
    auto* screen = showScreen();
    QPointer<auth::AdminOverrideDialog> dialog = openOverride(screen);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("overridePrompt")->text(),
        "Enter your account password to bypass user selection.")
        << "the embedded back-end has no cloud service to name";
    test::type(dialog->passwordField(), "correct horse");
    dialog->confirm();
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    EXPECT_EQ(selected()->id, "u1");
    // Sam stays the selected user; while the flag is set, the permissions are those of an Admin
    // instead of those of Sam's role.
    EXPECT_TRUE(container->read(adminOverrideActiveProvider));
    const QSet<QString> granted = container->read(currentPermissionsProvider);
    for (const char* key : {"settings", "userManagement", "pos"})
        EXPECT_TRUE(granted.contains(key)) << key;
    EXPECT_TRUE(processUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(test::transientMessages(&window), QStringList{auth::AdminOverrideDialog::kGrantedWithoutAdmin});

    // Once the store has an Admin user, the session has its own user's role again.
    addUser("u2", "Ann", "Admin");
    // Read without a wait: addUser returns once the list holds Ann, and the flag and the
    // permissions follow from that list.
    EXPECT_FALSE(container->read(adminOverrideActiveProvider));
    EXPECT_FALSE(container->read(currentPermissionsProvider).contains("settings"));
    EXPECT_TRUE(container->read(currentPermissionsProvider).contains("pos"));
}

TEST_F(StaffSelection, TheOverrideNeedsAtLeastOneUser)
{
    auto* screen = showScreen();
    QPointer<auth::AdminOverrideDialog> dialog = openOverride(screen);
    // The password is right, so the error comes from the empty user list alone; it still shows at
    // the password field.
    test::type(dialog->passwordField(), "correct horse");
    dialog->confirm();
    ASSERT_TRUE(processUntil([&] { return !dialog->overrideButton()->isBusy(); }));
    EXPECT_EQ(dialog->passwordField()->error(), "No users found. Create an admin user first.");
    EXPECT_FALSE(selected());
}

} // namespace
