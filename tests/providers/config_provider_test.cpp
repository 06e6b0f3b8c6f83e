#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/config_provider.h"
#include "providers/config_push_hook.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/core/recording_push_hook.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::RecordingPushHook;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct ConfigFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<platform::SecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::shared_ptr<RecordingPushHook> hook = std::make_shared<RecordingPushHook>();
    std::unique_ptr<state::ProviderContainer> container;

    void start()
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(secureStoreProvider, secrets),
            state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings{}),
            state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook),
        });
    }
    state::AsyncValue<std::optional<AppCredentials>> loaded()
    {
        EXPECT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
        return container->read(configProvider);
    }
};

TEST_F(ConfigFixture, AStoreUrlWithoutATokenGivesNoConnectionSettings)
{
    prefs->setString("shopify_store_url", "kestrel.myshopify.com");
    start();
    const auto value = loaded();
    ASSERT_TRUE(value.isData());
    EXPECT_FALSE(value.valueOrNull()->has_value());
    EXPECT_EQ(container->read(shopifyClientProvider), nullptr);
    EXPECT_EQ(container->read(storeIdProvider), "");
}

TEST_F(ConfigFixture, SavingMakesItConfiguredRebuildsTheClientAndPushesBoth)
{
    start();
    loaded();
    std::vector<std::shared_ptr<ShopifyClient>> clients;
    auto sub = container->listen(
        shopifyClientProvider,
        [&](const auto&, const std::shared_ptr<ShopifyClient>& next) { clients.push_back(next); }, true);
    await(container->notifier(configProvider).save("shpat_secret_token", "https://Kestrel.myshopify.com/"));

    const auto value = container->read(configProvider);
    const auto* credentials = value.valueOrNull();
    ASSERT_TRUE(credentials && credentials->has_value());
    EXPECT_TRUE((*credentials)->isConfigured());
    EXPECT_EQ((*credentials)->storeUrl, "kestrel.myshopify.com");
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0], nullptr);
    ASSERT_NE(clients[1], nullptr);
    EXPECT_EQ(clients[1]->storeUrl(), "kestrel.myshopify.com");
    EXPECT_EQ(container->read(storeIdProvider), "kestrel_myshopify_com");
    ASSERT_EQ(hook->pushed.size(), 2);
    EXPECT_EQ(hook->pushed[0], qMakePair(QString("shopify_store_url"), QVariant("kestrel.myshopify.com")));
    EXPECT_EQ(hook->pushed[1].first, "shopify_access_token");

    // A later save gives a new client; the earlier one keeps its address.
    await(container->notifier(configProvider).save("shpat_other", "second.myshopify.com"));
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_EQ(clients[1]->storeUrl(), "kestrel.myshopify.com");
    EXPECT_EQ(clients[2]->storeUrl(), "second.myshopify.com");

    // Secrets never reach the preferences file.
    QFile file(prefs->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("second.myshopify.com"));
    EXPECT_FALSE(bytes.contains("shpat_secret_token"));
    EXPECT_FALSE(bytes.contains("shpat_other"));
}

TEST_F(ConfigFixture, AnEmptyTokenGivesAValueThatIsNotConfigured)
{
    start();
    loaded();
    await(container->notifier(configProvider).save("", "kestrel.myshopify.com"));
    const auto value = container->read(configProvider);
    const auto* credentials = value.valueOrNull();
    ASSERT_TRUE(credentials && credentials->has_value());
    EXPECT_FALSE((*credentials)->isConfigured());
    EXPECT_EQ(container->read(shopifyClientProvider), nullptr);
}

TEST_F(ConfigFixture, AnAiKeySavedFirstJoinsTheSettingsAtTheNextLoad)
{
    start();
    loaded();
    await(container->notifier(configProvider).saveAnthropicKey("sk-ant-key"));
    EXPECT_FALSE(container->read(configProvider).valueOrNull()->has_value());
    ASSERT_EQ(hook->pushed.size(), 1);
    EXPECT_EQ(hook->pushed[0], qMakePair(QString("anthropic_api_key"), QVariant("sk-ant-key")));

    prefs->setString("shopify_store_url", "kestrel.myshopify.com");
    await(secrets->write("shopify_access_token", "tok"));
    container->invalidate(configProvider);
    const auto value = loaded();
    EXPECT_EQ((*value.valueOrNull())->anthropicKey, "sk-ant-key");
}

TEST_F(ConfigFixture, AReloadKeepsTheStoreId)
{
    prefs->setString("shopify_store_url", "kestrel.myshopify.com");
    await(secrets->write("shopify_access_token", "tok"));
    start();
    loaded();
    std::vector<QString> ids;
    auto sub = container->listen(storeIdProvider, [&](const auto&, const QString& id) { ids.push_back(id); }, true);
    container->invalidate(configProvider);
    EXPECT_EQ(container->read(storeIdProvider), "kestrel_myshopify_com");
    loaded();
    EXPECT_EQ(ids, std::vector<QString>{"kestrel_myshopify_com"});
}

TEST_F(ConfigFixture, AFailedSecretWriteChangesNothingAndPushesNothing)
{
    auto keychain = std::make_shared<platform::KeychainSecureStore>(std::chrono::seconds(5));
    secrets = keychain;
    bool available = true;
    try {
        await(keychain->write("ravelin_test_probe", "x"));
        await(keychain->remove("ravelin_test_probe"));
    } catch (const ravelin::Error&) {
        available = false;
    }
    if (available)
        GTEST_SKIP() << "a secret service answers on this machine";
    start();
    processUntil([&] { return !container->read(configProvider).isLoading(); });
    const auto before = container->read(configProvider);
    EXPECT_THROW(await(container->notifier(configProvider).save("tok", "kestrel.myshopify.com")), ravelin::Error);
    EXPECT_EQ(container->read(configProvider), before);
    EXPECT_FALSE(prefs->contains("shopify_store_url"));
    EXPECT_TRUE(hook->pushed.isEmpty());
}

} // namespace
