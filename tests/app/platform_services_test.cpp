#include "app/platform_services.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/document_store/local_document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;

namespace {

struct PlatformChoice : ::testing::Test {
    QTemporaryDir home;
    platform::BoxStore boxes;

    void SetUp() override
    {
        boxes.init(home.path());
        test::await(boxes.open(u"device_info"_s));
    }
    app::PlatformServices services(platform::DeploymentSettings deployment)
    {
        return {std::move(deployment), &boxes, std::make_shared<platform::Preferences>(home.filePath(u"prefs.ini"_s)),
            std::make_shared<platform::MemorySecureStore>(),
            {home.filePath(u"store.sqlite"_s), home.filePath(u"files"_s)}, {}};
    }
};

template <typename Expected, typename T> bool is(const std::shared_ptr<T>& service)
{
    return dynamic_cast<Expected*>(service.get()) != nullptr;
}

} // namespace

TEST_F(PlatformChoice, WithoutCloudOptionsEverythingRunsOnThisMachine)
{
    state::ProviderContainer container(app::platformOverrides(services({})));
    EXPECT_TRUE(is<platform::LocalDocumentStore>(container.read(documentStoreProvider)));
    EXPECT_TRUE(is<platform::EmbeddedAuthService>(container.read(authServiceProvider)));
    EXPECT_TRUE(is<platform::LocalFileStorage>(container.read(fileStorageProvider)));
    EXPECT_TRUE(is<platform::EmbeddedCloudFunctions>(container.read(cloudFunctionsProvider)));
}

TEST_F(PlatformChoice, CloudOptionsChooseTheCloudServicesOfTheNamedDatabase)
{
    platform::DeploymentSettings deployment;
    deployment.cloud = platform::CloudOptions{
        u"key"_s, u"app"_s, u"sender"_s, u"demo-ravelin"_s, u"demo.example"_s, u"demo-ravelin.appspot.com"_s, u"G-1"_s};
    {
        state::ProviderContainer container(app::platformOverrides(services(deployment)));
        const auto store = container.read(documentStoreProvider);
        EXPECT_TRUE(is<platform::FirestoreRestStore>(store));
        EXPECT_EQ(store->databaseId(), u"ravelin-eu"_s);
        EXPECT_TRUE(is<platform::CloudAuthService>(container.read(authServiceProvider)));
        EXPECT_TRUE(is<platform::CloudFileStorage>(container.read(fileStorageProvider)));
        EXPECT_TRUE(is<platform::EmbeddedCloudFunctions>(container.read(cloudFunctionsProvider)))
            << "without a functions host the functions say they are not configured";
    }
    deployment.functionsHost = u"europe-west2-demo-ravelin.cloudfunctions.net"_s;
    state::ProviderContainer container(app::platformOverrides(services(deployment)));
    EXPECT_TRUE(is<platform::HttpsCloudFunctions>(container.read(cloudFunctionsProvider)));
}
