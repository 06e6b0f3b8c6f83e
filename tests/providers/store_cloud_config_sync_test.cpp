#include "store_cloud_config_fixture.h"

#include "platform/document_store/field_value.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/location_roles_provider.h"
#include "providers/prices_api_key_provider.h"
#include "providers/shop_hours_provider.h"
#include "providers/store_cloud_config_fields.h"
#include "support/wait.h"

#include <QFile>
#include <QRegularExpression>

using namespace ravelin;
using namespace ravelin::test;

namespace {

std::optional<QString> secret(MirrorDevice& device, const QString& key) { return await(device.secrets->read(key)); }

// One shared setting: how device A changes it through its holder, and how device B
// shows that it arrived.
struct SharedSetting {
    const char* key;
    std::function<void(MirrorDevice&)> change; // none when an earlier row's change covers it
    std::function<bool(MirrorDevice&)> arrived;
};

template <typename N, typename T>
SharedSetting setting(const char* key, const state::NotifierProvider<N>& provider, T value)
{
    return {key, [&provider, value](MirrorDevice& d) { d.container->notifier(provider).set(value); },
        [&provider, value](MirrorDevice& d) { return d.container->read(provider) == value; }};
}

std::optional<AppCredentials> credentials(MirrorDevice& d)
{
    const auto value = d.container->read(configProvider);
    const auto* held = value.valueOrNull();
    return held ? *held : std::nullopt;
}

std::vector<SharedSetting> sharedSettings()
{
    return {
        {"shopify_store_url",
            [](MirrorDevice& d) {
                await(d.container->notifier(configProvider).save("shpat_token", "kestrel.myshopify.com"));
            },
            [](MirrorDevice& d) { return credentials(d) && credentials(d)->storeUrl == "kestrel.myshopify.com"; }},
        {"shopify_access_token", nullptr,
            [](MirrorDevice& d) { return credentials(d) && credentials(d)->accessToken == "shpat_token"; }},
        {"anthropic_api_key",
            [](MirrorDevice& d) { await(d.container->notifier(configProvider).saveAnthropicKey("sk-ant-key")); },
            [](MirrorDevice& d) { return credentials(d) && credentials(d)->anthropicKey == "sk-ant-key"; }},
        {"prices_api_key", [](MirrorDevice& d) { await(d.container->notifier(pricesApiKeyProvider).save("pk-key")); },
            [](MirrorDevice& d) {
                const auto value = d.container->read(pricesApiKeyProvider);
                return value.valueOrNull() && *value.valueOrNull() == "pk-key";
            }},
        {"shopify_oauth_client_id",
            [](MirrorDevice& d) { d.mirror().pushOAuthCredentials("client-id", "client-secret"); },
            [](MirrorDevice& d) { return secret(d, "shopify_oauth_client_id") == "client-id"; }},
        {"shopify_oauth_client_secret", nullptr,
            [](MirrorDevice& d) { return secret(d, "shopify_oauth_client_secret") == "client-secret"; }},
        {"branding_shop_name",
            [](MirrorDevice& d) {
                d.container->notifier(brandingProvider)
                    .set({.shopName = QString("The Still Room"), .primaryColorHex = QString("112233"),
                        .secondaryColorHex = QString("445566")});
            },
            [](MirrorDevice& d) { return d.container->read(brandingProvider).shopName == "The Still Room"; }},
        {"branding_primary_color", nullptr,
            [](MirrorDevice& d) { return d.container->read(brandingProvider).primaryColorHex == "112233"; }},
        {"branding_secondary_color", nullptr,
            [](MirrorDevice& d) { return d.container->read(brandingProvider).secondaryColorHex == "445566"; }},
        setting("business_vat_number", vatNumberProvider, QString("GB123456789")),
        setting("business_address", businessAddressProvider, QString("1 Cask Lane")),
        setting("bar_tab_mode", barTabModeProvider, true),
        setting("bar_location_id", barLocationIdProvider, std::optional<QString>("bar-loc")),
        setting("bar_menu_paper_size", barMenuPaperSizeProvider, QString("A4")),
        setting("shop_location_id", shopLocationIdProvider, std::optional<QString>("shop-loc")),
        setting("tip_prompt_enabled", tipPromptEnabledProvider, false),
        setting("loyalty_earn_rate", loyaltyEarnRateProvider, qint64(3)),
        setting("stripe_location_id", stripeLocationIdProvider, QString("tml_123")),
        setting("stripe_fee_percent", stripeFeePercentProvider, 1.4),
        setting("stripe_per_transaction_pence_fee", stripePerTransactionPenceFeeProvider, qint64(25)),
        setting("pos_thermal_receipt", posThermalReceiptProvider, true),
        setting("product_auto_refresh_hours", productAutoRefreshHoursProvider, qint64(0)),
        setting("stock_take_notification_emails", stockTakeNotificationEmailsProvider, QString("a@kestrel.example")),
        setting("stock_take_show_draft", showDraftProductsProvider, true),
        setting("stock_take_show_archived", showArchivedProductsProvider, true),
        setting("stock_take_show_unlisted", showUnlistedProductsProvider, true),
        setting("stock_take_cycle_count_default", cycleCountDefaultProvider, true),
        setting("stock_take_show_cost_price", showCostAndPriceProvider, true),
        setting("stock_take_no_auto_increment", noAutoIncrementOnScanProvider, true),
        setting("stock_take_sort_csv_scan_order", sortCsvByScanOrderProvider, true),
        setting("stock_take_disable_beep", disableBeepProvider, true),
        setting("stock_take_disable_hid", disableHidScannerProvider, true),
    };
}

TEST(SyncedPrefsToCloudField, HoldsTheThirtyTwoSharedSettingsInOrder)
{
    QStringList keys;
    for (const CloudConfigField& row : kSyncedPrefsToCloudField)
        keys << row.prefKey;
    QStringList expected;
    for (const SharedSetting& row : sharedSettings())
        expected << row.key;
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(syncedCloudField("stripe_fee_percent"), QLatin1String("stripeFeePercent"));
    EXPECT_EQ(syncedCloudField("sales_monitor_interval"), std::nullopt);
}

TEST_F(TwoDevices, EverySharedSettingWrittenOnOneDeviceReachesTheOtherDevicesHolder)
{
    b->mirror().startLiveSync();
    const auto rows = sharedSettings();
    for (const SharedSetting& row : rows) {
        if (row.change)
            row.change(*a);
    }
    for (const SharedSetting& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(processUntil([&] { return row.arrived(*b); }));
    }

    QStringList fields;
    for (const CloudConfigField& row : kSyncedPrefsToCloudField)
        fields << row.field;
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(document().keys(), fields);
    EXPECT_EQ(document().value("stripeFeePercent").typeId(), QMetaType::Double);
    EXPECT_EQ(a->mirror().lastError(), std::nullopt);
    EXPECT_TRUE(a->mirror().lastPushAt().has_value());

    // The secrets arrived in B's secure store and nowhere in its preferences.
    QFile file(b->prefs->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    for (const char* secretValue : {"shpat_token", "sk-ant-key", "pk-key", "client-secret"})
        EXPECT_FALSE(stored.contains(secretValue)) << secretValue;
    EXPECT_EQ(secret(*b, "shopify_access_token"), "shpat_token");
}

TEST_F(TwoDevices, SettingsThatAreNotPushedWriteNothing)
{
    a->container->notifier(stripeTestModeProvider).set(true);
    a->container->notifier(sidebarCollapsedProvider).set(true);
    a->container->notifier(invoicePriceRoundingModeProvider).set("p25");
    a->container->notifier(salesMonitorIntervalProvider).set(60);
    a->container->notifier(shopHoursConfigProvider).setDayOpen(7, true);
    a->mirror().pushPref("pos_scan_pause_ms", qint64(500));
    // A shared setting written last: once it is in, everything before it has run.
    a->container->notifier(vatNumberProvider).set("GB1");
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.contains("vatNumber"); }));
    processFor(100);
    EXPECT_EQ(document().keys(), QStringList{"vatNumber"});
}

TEST_F(TwoDevices, ClearingATextOnOneDeviceKeepsItOnTheOthers)
{
    b->mirror().startLiveSync();
    await(a->container->notifier(configProvider).saveAnthropicKey("sk-ant-key"));
    a->container->notifier(shopLocationIdProvider).set(QString("shop-loc"));
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("shop_location_id") == "shop-loc"; }));
    ASSERT_TRUE(processUntil([&] { return secret(*b, "anthropic_api_key") == "sk-ant-key"; }));

    await(a->container->notifier(configProvider).saveAnthropicKey(""));
    a->container->notifier(shopLocationIdProvider).set(std::nullopt);
    a->container->notifier(vatNumberProvider).set("GB-marker");
    ASSERT_TRUE(processUntil([&] { return b->container->read(vatNumberProvider) == "GB-marker"; }));

    const QVariantMap doc = document();
    EXPECT_EQ(doc.value("anthropicApiKey"), QString());
    EXPECT_TRUE(platform::isNullValue(doc.value("shopLocationId")));
    EXPECT_TRUE(doc.contains("shopLocationId"));
    EXPECT_EQ(secret(*b, "anthropic_api_key"), "sk-ant-key");
    EXPECT_EQ(b->settled(shopLocationIdProvider), std::optional<QString>("shop-loc"));
}

TEST_F(TwoDevices, ALiveDeviceSkipsItsOwnPendingWritesAndAppliesTheOthersWhole)
{
    a->mirror().startLiveSync();
    b->mirror().startLiveSync();
    b->container->notifier(businessAddressProvider).set("1 Cask Lane");
    ASSERT_TRUE(processUntil([&] { return a->prefs->getString("business_address") == "1 Cask Lane"; }));

    // A local change that was never pushed: A's own pushes must not bring the
    // document's value back over it.
    a->prefs->setString("business_address", "local only");
    a->container->notifier(vatNumberProvider).set("GB1");
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("business_vat_number") == "GB1"; }));
    processFor(200);
    EXPECT_EQ(a->prefs->getString("business_address"), "local only");

    // A change from B arrives and A applies the whole document again.
    b->container->notifier(tipPromptEnabledProvider).set(false);
    ASSERT_TRUE(processUntil([&] { return a->prefs->getBool("tip_prompt_enabled") == false; }));
    EXPECT_EQ(a->prefs->getString("business_address"), "1 Cask Lane");
}

TEST_F(TwoDevices, LocationRolesReplaceTheFieldWholeAndArriveInKeyOrder)
{
    b->mirror().startLiveSync();
    auto& roles = a->container->notifier(locationRolesProvider);
    roles.setRole("zeta", LocationRole::shop);
    roles.setRole("alpha", LocationRole::bar);
    roles.setDefault(LocationRole::shop, "zeta");
    const QString both = R"({"roles":{"alpha":"bar","zeta":"shop"},"defaults":{"shop":"zeta"},)"
                         R"("schemaVersion":1,"migratedFromLegacy":false})";
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("location_roles_json") == both; }));
    EXPECT_EQ(b->settled(locationRolesProvider).roles.first().first, "alpha");

    roles.setRole("alpha", std::nullopt);
    const QString one = R"({"roles":{"zeta":"shop"},"defaults":{"shop":"zeta"},)"
                        R"("schemaVersion":1,"migratedFromLegacy":false})";
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("location_roles_json") == one; }));
    EXPECT_EQ(document().value("locationRoles").toMap().value("roles").toMap().keys(), QStringList{"zeta"});
    EXPECT_EQ(b->settled(locationRolesProvider).locationsForRole(LocationRole::bar), QStringList{});
}

TEST_F(TwoDevices, TheStoreIdIsCachedUntilTheListenerStopsAndUploadResolvesAfresh)
{
    const QString otherPath = QStringLiteral("stores/other_store/_config/main");
    StoreCloudConfigNotifier& mirror = a->mirror();

    // Not linked: the push records why, and nothing is cached.
    linkAccount(std::nullopt);
    await(mirror.syncConfig({{"vatNumber", "GB1"}}));
    EXPECT_EQ(mirror.lastError(), "No storeId (user not linked to a store)");
    EXPECT_EQ(mirror.cachedStoreId(), std::nullopt);
    EXPECT_EQ(mirror.lastPushAt(), std::nullopt);

    linkAccount(kStoreId);
    await(mirror.syncConfig({{"vatNumber", "GB2"}}));
    EXPECT_EQ(mirror.lastError(), std::nullopt);
    EXPECT_EQ(mirror.cachedStoreId(), kStoreId);

    // Linked elsewhere: pushes keep the cached store, an upload goes to the new one.
    linkAccount("other_store");
    await(mirror.syncConfig({{"vatNumber", "GB3"}}));
    EXPECT_EQ(document().value("vatNumber"), "GB3");
    await(mirror.upload());
    EXPECT_TRUE(document(otherPath).contains("shopifyStoreUrl"));
    EXPECT_EQ(mirror.cachedStoreId(), kStoreId);

    mirror.stopLiveSync();
    EXPECT_EQ(mirror.cachedStoreId(), std::nullopt);
    await(mirror.syncConfig({{"vatNumber", "GB4"}}));
    EXPECT_EQ(document(otherPath).value("vatNumber"), "GB4");
    EXPECT_EQ(document().value("vatNumber"), "GB3");
}

TEST_F(TwoDevices, TheSelfTestOfAnAccountWithoutAStoreWritesNothing)
{
    linkAccount(std::nullopt);
    a->mirror().pushPref("business_vat_number", "GB1");
    ASSERT_TRUE(processUntil([&] { return a->mirror().lastError().has_value(); }));
    const QString report = await(a->mirror().runSelfTest());
    EXPECT_EQ(report, "Firebase user: " + uid
                          + "\nStore ID: (none)\nLive listener attached: NO\n"
                            "Last auto-push: never  ERROR: No storeId (user not linked to a store)\n"
                            "\n❌ No store ID — nothing can sync. This user is not linked to a store.\n");
    EXPECT_FALSE(await(a->localDocuments->get(kConfigPath)).exists);
}

TEST_F(TwoDevices, TheSelfTestOfALinkedListeningDevicePasses)
{
    a->mirror().startLiveSync();
    ASSERT_TRUE(processUntil([&] { return a->mirror().isListening(); }));
    await(a->mirror().syncConfig({{"vatNumber", "GB1"}}));
    const QString pushed = a->mirror().lastPushAt()->toString(Qt::ISODateWithMs);
    const QString report = await(a->mirror().runSelfTest());
    EXPECT_EQ(report, "Firebase user: " + uid + "\nStore ID: kestrel_myshopify_com\nLive listener attached: yes\n"
                          + "Last auto-push: " + pushed
                          + "\n\n✅ Write to cloud OK\n✅ Read-back OK — this device can push and pull.\n");
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")
                    .match(document().value("_syncTest").toString())
                    .hasMatch());
}

// A store whose every write of the self-test's field is followed at once by another
// device removing that field, as when two devices run into each other.
class RacedStore : public platform::DocumentStore {
public:
    RacedStore(std::shared_ptr<platform::DocumentStore> own, std::shared_ptr<platform::DocumentStore> other)
        : own_(std::move(own)), other_(std::move(other))
    {
    }
    QString databaseId() const override { return own_->databaseId(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        const auto own = own_;
        const auto other = other_;
        const platform::Write write = batch.writes().first();
        co_await own->commit(std::move(batch));
        if (write.data.contains("_syncTest")) {
            QVariantMap removal;
            removal.insert("_syncTest", platform::FieldValue::deleteField());
            co_await other->update(write.path, removal);
        }
    }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(
        platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    std::shared_ptr<platform::DocumentStore> own_;
    std::shared_ptr<platform::DocumentStore> other_;
};

TEST_F(TwoDevices, TheSelfTestReportsAReadBackThatFindsNoStamp)
{
    auto raced = std::make_shared<RacedStore>(
        std::make_shared<platform::LocalDocumentStore>(storeFile), b->localDocuments);
    auto c = makeDevice("till-c", raced);
    await(c->auth->signIn(kEmail, kPassword));
    const QString report = await(c->mirror().runSelfTest());
    EXPECT_EQ(report, "Firebase user: " + uid
                          + "\nStore ID: kestrel_myshopify_com\nLive listener attached: NO\nLast auto-push: never\n"
                            "\n✅ Write to cloud OK\n❌ Read-back mismatch (got: null)\n"
                            "\n⚠ Live listener is NOT attached, so changes from other devices will not arrive "
                            "automatically until this is fixed.\n");
}

TEST_F(TwoDevices, TheSelfTestReportsAWriteThatFails)
{
    linkAccount("no/such/store");
    const QString failure = "The store id \"no/such/store\" cannot name a store.";
    await(a->mirror().syncConfig({{"vatNumber", "GB1"}}));
    EXPECT_EQ(a->mirror().lastError(), failure);
    const QString report = await(a->mirror().runSelfTest());
    EXPECT_EQ(report, "Firebase user: " + uid
                          + "\nStore ID: no/such/store\nLive listener attached: NO\nLast auto-push: never  ERROR: "
                          + failure + "\n\n❌ Write FAILED: " + failure + "\n");
}

} // namespace
