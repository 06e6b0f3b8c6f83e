#include "store_cloud_config_fixture.h"

#include "providers/config_provider.h"
#include "providers/kernel_settings.h"
#include "providers/lookup/prices_api_key_provider.h"
#include "support/wait.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

const QStringList kSecretFields{"shopifyAccessToken", "anthropicApiKey", "pricesApiKey", "oauthClientSecret"};

std::optional<QString> secret(MirrorDevice& device, const QString& key) { return await(device.secrets->read(key)); }

TEST_F(TwoDevices, TheEmbeddedStoreWritesNoSecretToAnyDocument)
{
    await(a->container->notifier(configProvider).save("shpat_token", "kestrel.myshopify.com"));
    await(a->container->notifier(configProvider).saveAnthropicKey("sk-ant-key"));
    await(a->container->notifier(pricesApiKeyProvider).save("pk-key"));
    a->mirror().pushOAuthCredentials("client-id", "client-secret");
    a->container->notifier(vatNumberProvider).set("GB1");
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.contains("vatNumber") && d.contains("oauthClientId"); }));
    await(a->mirror().upload());
    processFor(100);

    const QVariantMap doc = document();
    for (const QString& field : kSecretFields)
        EXPECT_FALSE(doc.contains(field)) << field.toStdString();
    EXPECT_EQ(doc.value("shopifyStoreUrl"), "kestrel.myshopify.com");
    EXPECT_FALSE(await(database().get(secretsPath())).exists);
    EXPECT_EQ(a->mirror().lastError(), std::nullopt);

    await(b->mirror().pull());
    EXPECT_EQ(secret(*b, "shopify_access_token"), std::nullopt);
    EXPECT_EQ(secret(*b, "shopify_oauth_client_id"), "client-id");
}

TEST_F(TwoDevices, AnOlderDocumentGivesUpItsSecretsOnTheFirstPull)
{
    writeDocument({{"shopifyAccessToken", "shpat_old"}, {"anthropicApiKey", ""}, {"vatNumber", "GB1"}});
    await(b->mirror().pull());
    EXPECT_EQ(secret(*b, "shopify_access_token"), "shpat_old");
    EXPECT_EQ(document(), (QVariantMap{{"vatNumber", "GB1"}}));
    EXPECT_FALSE(await(database().get(secretsPath())).exists);

    // Taken once: a later pull leaves the device's own token alone.
    await(b->secrets->write("shopify_access_token", "shpat_mine"));
    await(b->mirror().pull());
    EXPECT_EQ(secret(*b, "shopify_access_token"), "shpat_mine");
}

TEST_F(TwoDevicesOnTheCloud, AnOlderDocumentsSecretsMoveToTheSecretsDocumentUnlessItHoldsNewerOnes)
{
    writeDocument({{"shopifyAccessToken", "shpat_old"}, {"anthropicApiKey", "sk-stale"}, {"pricesApiKey", ""},
        {"vatNumber", "GB1"}});
    await(database().set(secretsPath(), {{"anthropicApiKey", "sk-new"}}));
    await(b->mirror().pull());

    EXPECT_EQ(secret(*b, "shopify_access_token"), "shpat_old");
    EXPECT_EQ(secret(*b, "anthropic_api_key"), "sk-new");
    EXPECT_EQ(document(), (QVariantMap{{"vatNumber", "GB1"}}));
    EXPECT_EQ(document(secretsPath()), (QVariantMap{{"anthropicApiKey", "sk-new"}, {"shopifyAccessToken", "shpat_old"}}));

    // The other device, listening, receives the moved token.
    auto c = signedInDevice("till-c");
    c->mirror().startLiveSync();
    EXPECT_TRUE(processUntil([&] { return secret(*c, "shopify_access_token") == "shpat_old"; }));
}

} // namespace
