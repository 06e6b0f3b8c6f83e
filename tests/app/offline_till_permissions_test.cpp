#include "app/platform_services.h"
#include "fakes/fake_firestore.h"
#include "fakes/fake_sign_in.h"
#include "models/accounts/app_permission.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "providers/accounts/staff_providers.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

using Call = fakes::FakeFirestore::Call;
using Fault = fakes::FakeFirestore::Fault;

// A till on the cloud back-end whose owner signed in on an earlier run: the session,
// the store address and the access token are remembered on the device.
struct RememberedTill : ::testing::Test {
    QTemporaryDir dir;
    fakes::FakeSignIn signIn;
    fakes::FakeFirestore database{dir.filePath(u"cloud.sqlite"_s), u"demo-ravelin"_s, u"ravelin-eu"_s};
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs;
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepPermissions;

    void SetUp() override
    {
        boxes.init(dir.path());
        await(boxes.open(u"device_info"_s));
        prefs = std::make_shared<platform::Preferences>(dir.filePath(u"prefs.ini"_s));
        prefs->setString(u"shopify_store_url"_s, u"kestrel.myshopify.com"_s);
        await(secrets->write(u"shopify_access_token"_s, u"shpat_test"_s));
        const QString uid = signIn.addAccount(u"owner@kestrel.example"_s, u"correct horse"_s);
        start();
        await(container->read(authServiceProvider)->signIn(u"owner@kestrel.example"_s, u"correct horse"_s));
        await(container->read(documentStoreProvider)
                  ->set(u"users/"_s + uid, {{u"storeId"_s, u"kestrel_myshopify_com"_s}, {u"role"_s, u"admin"_s}}));
        container.reset();
    }

    void start()
    {
        platform::DeploymentSettings deployment;
        deployment.cloud = platform::CloudOptions{
            signIn.apiKey(), u"app"_s, u"sender"_s, u"demo-ravelin"_s, u"demo.example"_s, u"bucket"_s, u"G-1"_s};
        deployment.listenerPollIntervalMs = 100;
        deployment.listenerLongestPollIntervalMs = 200;
        container = std::make_unique<state::ProviderContainer>(app::platformOverrides(
            {deployment, &boxes, prefs, secrets, {}, {database.baseUrl(), signIn.baseUrl(), signIn.baseUrl(), {}}}));
    }
    QSet<QString> permissions() { return container->read(currentPermissionsProvider); }
};

TEST_F(RememberedTill, StartedWithoutTheStoreItOpensOnlyTheDashboardUntilMembershipAndStaffAreRead)
{
    const QSet<QString> dashboard{u"dashboard"_s};
    // The store does not answer: neither the membership nor the staff list can be read.
    database.failNext(Call::Get, Fault::Status503, 1);
    database.failNext(Call::RunQuery, Fault::Status503, 6);
    start();
    keepPermissions = container->listen(currentPermissionsProvider, [](const auto&, const auto&) {});
    EXPECT_EQ(permissions(), dashboard) << "while signing in";
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
    EXPECT_TRUE(container->read(membershipUnreadProvider));
    EXPECT_EQ(permissions(), dashboard) << "signed in on an unread membership";

    // The staff list arrives empty, yet the membership is still unread.
    ASSERT_TRUE(processUntil([&] { return container->read(appUsersProvider).isData(); }));
    EXPECT_EQ(permissions(), dashboard);

    // Read again a little later, the membership confirms the owner of a store without staff.
    ASSERT_TRUE(processUntil([&] { return !container->read(membershipUnreadProvider); }, 6000));
    EXPECT_EQ(permissions().size(), AppPermission::allKeys().size());
}

} // namespace
