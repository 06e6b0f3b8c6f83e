/*
 * Runs two tills against one set of cloud fakes and checks that a shop's configuration passes
 * between them. CloudProject holds the fakes and hands out the settings and endpoints that lead to
 * them; each Device builds a container of its own from these. A test signs both devices in to one
 * account, saves that account's membership of the store, changes a setting on one device and waits
 * for it on the other. It then reads the documents in the fake database to see what was shared and
 * what was kept apart.
 */
#include "app/platform_services.h"
#include "fakes/fake_firestore.h"
#include "fakes/fake_shopify_store.h"
#include "fakes/fake_sign_in.h"
#include "fakes/fake_storage.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/config_provider.h"
#include "providers/kernel_settings.h"
#include "providers/membership_repository_provider.h"
#include "providers/online_store/shopify_shop_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "services/online_store/shopify_shop_api.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

// The upper limit of the listeners' poll interval, handed to each device by deployment(), where
// the interval itself is set to 150 ms. The 1500 ms of settling in the first test are two and a
// half of these, and kArrivesWithinMs is a little over thirteen.
constexpr int kLongestIntervalMs = 600;
// A change arrives within a few of those intervals even on a loaded machine, and long
// before the 16 s a listener left at its default longest interval would take.
constexpr int kArrivesWithinMs = 8000;

// The cloud side every device of the shop reaches: the database, the sign-in service,
// the file storage and the online store.
struct CloudProject {
    QTemporaryDir dir;
    fakes::FakeShopifyStore shop;
    fakes::FakeSignIn signIn;
    fakes::FakeStorage storage{u"demo-ravelin.appspot.com"_s};
    // Built from dir's path, so dir has to stay declared above it: members are initialised in the
    // order they are declared.
    fakes::FakeFirestore database{dir.filePath(u"cloud.sqlite"_s), u"demo-ravelin"_s, u"ravelin-eu"_s};

    CloudProject()
    {
        // The database and the storage take a token only when the sign-in service can name its
        // user, so a device has to sign in before its requests pass. The check holds this object's
        // address, so the object must stay where it was built.
        const auto valid = [this](const QString& token) { return signIn.uidOf(token).has_value(); };
        database.setTokenCheck(valid);
        storage.setTokenCheck(valid);
    }

    platform::DeploymentSettings deployment() const
    {
        platform::DeploymentSettings settings;
        // Filled by position, so the order has to follow CloudOptions. The key and the bucket are
        // asked of the fakes, and "demo-ravelin" is the name the database is built with; a value
        // that differed here would point the devices at something the fakes do not serve.
        settings.cloud = platform::CloudOptions{
            signIn.apiKey(), u"app"_s, u"sender"_s, u"demo-ravelin"_s, u"demo.example"_s, storage.bucket(), u"G-1"_s};
        settings.listenerPollIntervalMs = 150;
        settings.listenerLongestPollIntervalMs = kLongestIntervalMs;
        settings.shopifyBaseUrl = shop.baseUrl().toString();
        return settings;
    }
    // The sign-in fake stands for two of the endpoints, so its address is given twice.
    app::CloudEndpoints endpoints() const
    {
        return {database.baseUrl(), signIn.baseUrl(), signIn.baseUrl(), storage.baseUrl()};
    }
};

// One installation: its own folder, boxes, preferences and secure store, and the
// application container with the platform services a cloud deployment chooses.
struct Device {
    Device(const CloudProject& cloud, const QString& folder)
    {
        // The folder has to exist before the boxes and the preferences file are put in it.
        QDir().mkpath(folder);
        boxes.init(folder);
        for (const char* box : {"device_info", "tab_prefs"})
            await(boxes.open(QString::fromLatin1(box)));
        prefs = std::make_shared<platform::Preferences>(folder + u"/prefs.ini"_s);
        container = std::make_unique<state::ProviderContainer>(app::platformOverrides({cloud.deployment(), &boxes,
            prefs, std::make_shared<platform::MemorySecureStore>(), {}, cloud.endpoints()}));
        auth = container->read(authServiceProvider);
        // Waiting here lets a test sign in straight after building the device, with the service's
        // first state already settled.
        EXPECT_TRUE(processUntil([&] { return auth->hasInitialState(); }));
    }
    StoreCloudConfigNotifier& mirror() const { return *container->read(storeCloudConfigNotifierProvider); }

    // Declared before the container, which is given its address: members go in reverse order, so
    // the boxes outlive the container.
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<platform::AuthService> auth;
};

// How long until the condition holds, or nullopt when it did not within 10 s.
std::optional<qint64> millisecondsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // The limit is longer than kArrivesWithinMs, so a change that takes 9 s is reported as a time
    // that is too long, and one that never comes as nullopt.
    if (!processUntil(condition, 10000))
        return std::nullopt;
    return clock.elapsed();
}

} // namespace

TEST(CloudConfigMirror, TwoDevicesOnTheCloudSeeEachOthersConfigurationChangesWithinTheListenerInterval)
{
    CloudProject cloud;
    const QString email = u"owner@kestrel.example"_s;
    const QString uid = cloud.signIn.addAccount(email, u"correct horse"_s);
    Device a(cloud, cloud.dir.filePath(u"till-a"_s));
    Device b(cloud, cloud.dir.filePath(u"till-b"_s));
    await(a.auth->signIn(email, u"correct horse"_s));
    await(b.auth->signIn(email, u"correct horse"_s));
    const auto memberships = a.container->read(membershipRepositoryProvider);
    // Saved under the account's uid, which both tills sign in with, so this one save covers both.
    // Its store id is also the one the shared document's path is built from at the end.
    await(memberships->save(uid, {u"kestrel_myshopify_com"_s, StoreMembership::kAdmin, email}));

    a.mirror().startLiveSync();
    b.mirror().startLiveSync();
    ASSERT_TRUE(processUntil([&] { return a.mirror().isListening() && b.mirror().isListening(); }));
    processFor(1500); // the listeners settle into their longest interval

    a.container->notifier(vatNumberProvider).set(u"GB123456789"_s);
    const std::optional<qint64> toB
        = millisecondsUntil([&] { return b.container->read(vatNumberProvider) == u"GB123456789"_s; });
    ASSERT_TRUE(toB);
    EXPECT_LT(*toB, kArrivesWithinMs);

    b.container->notifier(businessAddressProvider).set(u"1 Cask Lane"_s);
    // Looked for in the first till's preferences and not through its provider, so the change has
    // to have been stored on that device too.
    const std::optional<qint64> toA
        = millisecondsUntil([&] { return a.prefs->getString(u"business_address"_s) == u"1 Cask Lane"_s; });
    ASSERT_TRUE(toA);
    EXPECT_LT(*toA, kArrivesWithinMs);

    // Only the path is wanted, so the repository is given no database.
    const QString path = FirestoreStoreConfigRepository(nullptr, u"kestrel_myshopify_com"_s).path();
    const QVariantMap shared = await(cloud.database.data().get(path)).data;
    EXPECT_EQ(shared.value(u"vatNumber"_s), u"GB123456789"_s);
    EXPECT_EQ(shared.value(u"businessAddress"_s), u"1 Cask Lane"_s);
    EXPECT_EQ(a.mirror().lastError(), std::nullopt);
    EXPECT_EQ(b.mirror().lastError(), std::nullopt);
}

TEST(CloudConfigMirror, EveryTillSellsWithTheTokenOfTheSecretsDocumentAndTheSharedDocumentHoldsNone)
{
    CloudProject cloud;
    const QString email = u"owner@kestrel.example"_s;
    const QString uid = cloud.signIn.addAccount(email, u"correct horse"_s);
    const QString storeId = u"kestrel_myshopify_com"_s;
    Device a(cloud, cloud.dir.filePath(u"till-a"_s));
    Device b(cloud, cloud.dir.filePath(u"till-b"_s));
    await(a.auth->signIn(email, u"correct horse"_s));
    await(b.auth->signIn(email, u"correct horse"_s));
    await(a.container->read(membershipRepositoryProvider)->save(uid, {storeId, StoreMembership::kAdmin, email}));

    await(a.container->notifier(configProvider).save(cloud.shop.accessToken(), cloud.shop.domain()));
    const QString secretsPath
        = FirestoreStoreConfigRepository(nullptr, storeId, FirestoreStoreConfigRepository::Document::Secrets).path();
    // The secrets document is read anew at each turn until the token is in it, so the test does
    // not count on it being there as soon as save() is done.
    ASSERT_TRUE(processUntil(
        [&] { return await(cloud.database.data().get(secretsPath)).data.contains(u"shopifyAccessToken"_s); }, 10000));
    const QVariantMap shared
        = await(cloud.database.data().get(FirestoreStoreConfigRepository(nullptr, storeId).path())).data;
    EXPECT_EQ(shared.value(u"shopifyStoreUrl"_s), cloud.shop.domain());
    EXPECT_FALSE(shared.contains(u"shopifyAccessToken"_s));

    // Live sync is not started in this test, so the second till fetches the configuration by an
    // explicit pull. Its secure store is its own and began empty: the token can reach it only
    // through the cloud.
    await(b.mirror().pull());
    for (Device* device : {&a, &b}) {
        // The provider gives null while there is no shop to talk to, so the wait ends once the
        // till has both address and token. The call below then proves that the token works.
        ASSERT_TRUE(processUntil([&] { return device->container->read(shopifyShopApiProvider) != nullptr; }));
        const auto shop = device->container->read(shopifyShopApiProvider);
        EXPECT_FALSE(await(shop->testConnection()).isEmpty());
    }
}
