/*
 * Runs the shell inside the whole application root, with its main window, its router and the real
 * screens. The tests steer the root's router, wait for the location or the active tab to follow,
 * and compare the tab state with the shell the root holds. One walks between tabs and full-window
 * pages and expects the shell and its screens to last; the other signs out and expects the shell
 * to be destroyed.
 */
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "platform/box_store.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/auth/user_management_screen.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "screens/shell/tab_chip.h"
#include "screens/shell/tab_strip.h"
#include "screens/shell/shell_fixture.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// The router under test is the one inside root, not the fixture's router member.
struct ShellInRoot : test::ShellFixture {
    std::unique_ptr<app::MainWindow> mainWindow;
    std::unique_ptr<app::RavelinApp> root;

    // The whole application's screens, without an online store: the dashboard at "/"
    // asks for the store's figures.
    ShellInRoot()
    {
        // Set in the constructor because ShellFixture::SetUp() builds the container from areas and
        // extra; a later change would wait for a restart.
        areas = applicationAreas();
        extra.push_back(state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()));
    }

    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const QStringView name : platform::kStartupBoxes)
            await(boxes.open(name.toString()));
        // Signed in before the root exists, since the tests expect to start at "/" and a
        // signed-out root goes to "/login".
        signIn();
        mainWindow = std::make_unique<app::MainWindow>();
        root = std::make_unique<app::RavelinApp>(*container, *mainWindow, app::RavelinApp::Options{60'000});
        mainWindow->show();
    }
    void TearDown() override
    {
        // The root was built on the main window and the container, so it is destroyed before
        // either.
        root.reset();
        mainWindow.reset();
        ShellFixture::TearDown();
    }
    bool reaches(const QString& location)
    {
        return processUntil([&] { return root->router().location() == location; });
    }
    // Null while a full-window page is current, because the cast fails; root->shell() still gives
    // the shell beneath.
    shell::ShellScreen* shellScreen() { return qobject_cast<shell::ShellScreen*>(root->currentPage()); }
};

} // namespace

TEST_F(ShellInRoot, ShellRoutesAreTabsOfOneShellAndTheRouterNamesTheActiveTab)
{
    ASSERT_TRUE(reaches("/"));
    shell::ShellScreen* shell = shellScreen();
    ASSERT_NE(shell, nullptr);

    root->router().go("/admin/users");
    ASSERT_TRUE(processUntil([&] { return activePath() == "/admin/users"; }));
    EXPECT_EQ(shellScreen(), shell) << "the same shell";
    EXPECT_EQ(tabState().activeTab()->title, "Users & Roles");
    auto* users = qobject_cast<auth::UserManagementScreen*>(shell->contentArea()->screen(tabState().activeTabId));
    ASSERT_NE(users, nullptr) << "the real user management screen";
    EXPECT_TRUE(users->isVisible());

    // Activating a chip moves the router.
    test::tap(shell->tabStrip()->chips().first());
    EXPECT_TRUE(reaches("/"));

    // A route only the registry knows opens its tab inside the shell.
    root->router().go("/advent");
    ASSERT_TRUE(processUntil([&] { return activePath() == "/advent"; }));
    EXPECT_EQ(shellScreen(), shell);

    // A full-window page covers the shell, which keeps every tab's screen as it was;
    // coming back shows the tab that was active.
    QWidget* usersScreen = shell->contentArea()->screen(tabState().tabs[1].id);
    ASSERT_NE(usersScreen, nullptr);
    root->router().go("/customer-display");
    ASSERT_TRUE(reaches("/customer-display"));
    EXPECT_EQ(shellScreen(), nullptr);
    EXPECT_EQ(root->shell(), shell);
    EXPECT_TRUE(shell->isHidden());
    // Nothing is supposed to happen here, so there is no condition to wait for: events simply run
    // long enough for a stray navigation to show.
    processFor(50);
    EXPECT_EQ(root->router().location(), "/customer-display") << "the shell beneath leaves the router alone";
    // Going to "/" from the covering page does not pick the dashboard tab: the location ends at
    // "/advent", the tab that was active when the page covered the shell.
    root->router().go("/");
    EXPECT_TRUE(reaches("/advent"));
    EXPECT_EQ(shellScreen(), shell);
    EXPECT_FALSE(shell->isHidden());
    EXPECT_EQ(shell->contentArea()->screen(tabState().tabs[1].id), usersScreen) << "the same widget";
    EXPECT_EQ(paths(), QStringList({"/", "/admin/users", "/advent"}));

    // Going to a shell route from a covering page opens that route's tab.
    root->router().go("/pos/payment");
    ASSERT_TRUE(reaches("/pos/payment"));
    root->router().go("/admin/users");
    EXPECT_TRUE(processUntil([&] { return activePath() == "/admin/users"; }));
    EXPECT_EQ(shellScreen(), shell);
}

TEST_F(ShellInRoot, SigningOutEndsTheShellBeneath)
{
    ASSERT_TRUE(reaches("/"));
    // A QPointer turns null when its widget is deleted, so the end of the shell can be observed
    // without touching a dead object.
    QPointer<shell::ShellScreen> shell = shellScreen();
    ASSERT_NE(shell, nullptr);
    await(auth->signOut());
    ASSERT_TRUE(reaches("/login"));
    EXPECT_TRUE(processUntil([&] { return shell.isNull(); }));
    EXPECT_EQ(root->shell(), nullptr);
}
