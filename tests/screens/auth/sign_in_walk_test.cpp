/*
 * Walks two whole installations of the application through their screens: the first registers an
 * owner, sets up a shop offline and adds its first staff user, the second joins that shop with the
 * invite code. A Device bundles one installation's own state with its window and router, while the
 * store file is common to both, which is how the second sees what the first wrote. Steps wait for
 * a route or for provider data before they go on, and the current page is asked for again after a
 * change of route.
 */
#include "auth_test_helpers.h"
#include "providers/membership_repository_provider.h"
#include "walk_steps.h"

#include "app/main_window.h"
#include "app/platform_services.h"
#include "app/ravelin_app.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "registry/application_areas.h"
#include "repositories/firestore_membership_repository.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "repositories/firestore_store_config_repository.h"
#include "screens/auth/pin_dialog.h"
#include "screens/auth/setup_screen.h"
#include "screens/auth/user_management_screen.h"
#include "screens/auth/user_tile.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Named once because the end of the walk looks for these very strings in the crash log.
const QString kOwnerPassword = QStringLiteral("walk-owner-secret");
const QString kTillPassword = QStringLiteral("walk-till-secret");
const QString kPin = QStringLiteral("7391");

// One installation: its own preferences, secure store, boxes and window, on the
// embedded store file and file storage that the shop's devices share.
struct Device {
    Device(const QString& folder, const QString& storeFile, const QString& filesFolder)
        : prefs(std::make_shared<platform::Preferences>(folder + "/prefs.ini"))
    {
        // The boxes are initialised and opened before the container is built, because the
        // overrides hand it a pointer to them.
        boxes.init(folder);
        for (const QStringView name : platform::kStartupBoxes)
            await(boxes.open(name.toString()));
        auto overrides = app::platformOverrides({{}, &boxes, prefs, secrets, {storeFile, filesFolder}});
        overrides.push_back(state::overrideWithValue(areaRegistryProvider, applicationAreas()));
        // No online store answers: the shop is set up offline.
        ShopifyTransport offline;
        // A loopback port where no server is expected, so requests fail without leaving the
        // machine.
        offline.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        overrides.push_back(state::overrideWithValue(shopifyTransportProvider, offline));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        window = std::make_unique<app::MainWindow>();
        window->show();
        root = std::make_unique<app::RavelinApp>(*container, *window, app::RavelinApp::Options{600'000});
    }
    // The application was built on the window and the container, so it goes first and the
    // container last. The boxes, preferences and secrets, which the container was given, are
    // members destroyed only after this body.
    ~Device()
    {
        root.reset();
        window.reset();
        container.reset();
    }
    QString location() const { return root->router().location(); }
    // False when the route has not come up in time. The parameter hides the method of the same
    // name, hence this->.
    bool reaches(const QString& location, int timeoutMs = 10000) const
    {
        return processUntil([&] { return this->location() == location; }, timeoutMs);
    }
    QWidget* page() const { return root->currentPage(); }
    platform::DocumentStore& store() const { return *container->read(documentStoreProvider); }
    // Initialised before the constructor's body passes it on. It lives in memory, so a new device
    // starts with no secrets.
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    QString uid() const { return container->read(authServiceProvider)->currentUser()->uid; }

    std::shared_ptr<platform::Preferences> prefs;
    platform::BoxStore boxes;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<app::MainWindow> window;
    std::unique_ptr<app::RavelinApp> root;
};

struct SignInWalk : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
    }
    // Devices get a folder each by name, but the same store file and files folder. The names must
    // differ, or two installations would share their preferences and boxes.
    std::unique_ptr<Device> device(const QString& name)
    {
        QDir().mkpath(dir.filePath(name));
        return std::make_unique<Device>(dir.filePath(name), dir.filePath("store.sqlite"), dir.filePath("files"));
    }
    static void registerAccount(Device& d, const QString& email, const QString& password)
    {
        test::registerThroughScreens(*d.root, email, password);
    }

    QTemporaryDir dir;
};

TEST_F(SignInWalk, ANewShopFromRegistrationToItsFirstStaffUserAndASecondAccountJoining)
{
    auto till = device("till-1");
    registerAccount(*till, "owner@kestrel.example", kOwnerPassword);

    QWidget* setup = till->page();
    test::type(test::field(setup, "Business name"), "Kestrel Spirits");
    test::type(test::field(setup, "Shopify store URL"), "kestrel-test.myshopify.com");
    test::type(test::field(setup, "Shopify Admin API access token"), "shpat_walk");
    // A fatal failure inside a helper returns only from that helper; this macro stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(test::createOrganisationOffline(*till->root));
    ASSERT_TRUE(till->reaches("/"));
    EXPECT_EQ(till->page()->objectName(), "shellScreen") << "no staff users yet: straight to the shell";

    const QString ownerId = till->uid();
    const auto membership = await(till->container->read(membershipRepositoryProvider)->membership(ownerId));
    ASSERT_TRUE(membership.has_value());
    EXPECT_EQ(membership->role, "admin");
    // The id is made from the store's host: the hyphen and the dots of kestrel-test.myshopify.com
    // become underscores.
    EXPECT_EQ(membership->storeId, "kestrel_test_myshopify_com");
    const auto configuration =
        await(FirestoreStoreConfigRepository(till->container->read(documentStoreProvider), "kestrel_test_myshopify_com")
                  .read());
    ASSERT_TRUE(configuration.has_value());
    const QString code = configuration->inviteCode();
    ASSERT_EQ(code.size(), 6);
    // The invite is a document under its code that leads to the store id, which is what a joining
    // device needs.
    EXPECT_EQ(await(till->store().get("invites/" + code)).data.value("storeId"), "kestrel_test_myshopify_com");

    // The first staff user, on the users screen.
    till->root->router().go("/admin/users");
    ASSERT_TRUE(till->reaches("/admin/users"));
    // The screen opens in its own tab of the shell.
    ASSERT_TRUE(processUntil([&] { return till->page()->findChild<auth::UserManagementScreen*>() != nullptr; }));
    auto* users = till->page()->findChild<auth::UserManagementScreen*>();
    ASSERT_TRUE(processUntil([&] { return till->container->read(appRolesProvider).valueOr({}).size() == 6; }));
    users->findChild<QAbstractButton*>("addUserButton")->click();
    test::addUserOnSheet("Ann Lee", "Admin", kPin);

    // A staff user now exists and none is selected: the router asks who is there.
    ASSERT_TRUE(till->reaches("/user-select"));
    const auto tiles = till->page()->findChildren<auth::UserTile*>();
    ASSERT_EQ(tiles.size(), 1);
    tiles.first()->click();
    auto* pin = test::openDialog<auth::PinDialog>();
    ASSERT_NE(pin, nullptr);
    // No button follows the PIN: entering it is enough to start the check, which is given its own
    // time limit below.
    test::type(pin->pinField(), kPin);
    // Back in the shell, on the tab that was active.
    ASSERT_TRUE(till->reaches("/admin/users", test::kPinCheckMs));
    EXPECT_EQ(till->page()->objectName(), "shellScreen");
    EXPECT_EQ(till->container->read(currentAppUserProvider)->name, "Ann Lee");

    // A second account on another device joins with the code and lands as staff. The
    // embedded store shares no secret, so that device holds the access token itself.
    auto second = device("till-2");
    await(second->secrets->write("shopify_access_token", "shpat_walk"));
    registerAccount(*second, "till@kestrel.example", kTillPassword);
    test::button(second->page(), "Join organisation")->click();
    // Entered in small letters: the field turns typed letters into capitals, so case does not
    // matter.
    test::type(test::field(second->page(), "Invite code"), code.toLower());
    test::button(second->page(), "Join Organisation")->click();
    // Ann exists in the shared store and this device has nobody selected, so it goes to the user
    // choice and not to the shell.
    ASSERT_TRUE(second->reaches("/user-select"));
    const auto joined = await(second->container->read(membershipRepositoryProvider)->membership(second->uid()));
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->role, "staff");
    EXPECT_EQ(joined->storeId, "kestrel_test_myshopify_com");
    // Never typed on this device: joining brought the URL over from the shop.
    EXPECT_EQ(second->prefs->getString("shopify_store_url"), "kestrel-test.myshopify.com");

    // The passwords and the PIN went through the screens on the way here. A log that does not
    // exist counts as empty.
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    for (const QString& secret : {kOwnerPassword, kTillPassword, kPin})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

} // namespace
