#include "store_cloud_config_fixture.h"

#include "platform/document_store/field_value.h"
#include "providers/background_failures.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/config_push_hook.h"
#include "providers/kernel_settings.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/stock/stock_settings.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/sales/sales_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/lookup/prices_api_key_provider.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/store_cloud_config_fields.h"
#include "support/wait.h"

#include <QFile>
#include <QRegularExpression>

using namespace ravelin;
using namespace ravelin::test;

namespace {

using namespace Qt::Literals::StringLiterals;

std::optional<QString> syncedSecret(MirrorDevice& device, const QString& key) { return await(device.secrets->read(key)); }

// A value of the row's kind other than its default, as its holder keeps it (a text
// through its normaliser: the paper size, for one, keeps only "A4" or "A5").
QVariant changedValue(const AreaSettings& settings, const SettingRow& row)
{
    QVariant changed;
    switch (row.kind) {
    case SettingKind::Text:
        changed = QString("changed " + QString(row.key));
        break;
    case SettingKind::Flag:
        changed = !row.defaultValue().toBool();
        break;
    case SettingKind::Whole:
        changed = row.defaultValue().toLongLong() + 3;
        break;
    case SettingKind::Fraction:
        changed = row.defaultValue().toDouble() + 0.25;
        break;
    }
    return settings.find(row.key)->normalised(changed);
}

// The device's copy of the setting, where the row keeps it.
QVariant copyOf(MirrorDevice& d, const SettingRow& row)
{
    if (row.copy == DeviceCopy::SecureStore)
        return syncedSecret(d, row.key).value_or(QString());
    return preferenceValue(*d.prefs, row).value_or(QVariant());
}

// What a holder does with a new value: keeps it where the row says, then hands it on.
void storeAndPush(MirrorDevice& d, const SettingRow& row, const QVariant& value)
{
    if (row.copy == DeviceCopy::SecureStore)
        await(d.secrets->write(row.key, value.toString()));
    else
        d.container->read(settingsTableProvider)->find(row.key)->store(*d.prefs, value);
    d.container->read(configPushHookProvider)->pushSetting(row, value);
}

std::optional<AppCredentials> credentials(MirrorDevice& d)
{
    const auto value = d.container->read(configProvider);
    const auto* held = value.valueOrNull();
    return held ? *held : std::nullopt;
}

TEST(SettingsTable, OnlyThePushedRowsNameAFieldForASingleSetting)
{
    const auto areas = applicationLogic();
    const SettingsTable table = areas->settings().table();
    EXPECT_EQ(pushedField(table, u"stripe_fee_percent"), QLatin1String("stripeFeePercent"));
    EXPECT_EQ(pushedField(table, u"sales_monitor_interval"), std::nullopt);
    EXPECT_EQ(pushedField(table, u"stripe_test_mode"), std::nullopt);
    EXPECT_EQ(pushedField(table, u"no_such_setting"), std::nullopt);
}

TEST_F(TwoDevicesOnTheCloud, EveryPushedSettingOfTheTableReachesTheOtherDevice)
{
    b->mirror().startLiveSync();
    QList<const SettingRow*> pushed;
    for (const SettingRow& row : areas->settings().table()) {
        if (row.sharing == Sharing::Pushed)
            pushed << &row;
    }
    for (const SettingRow* row : pushed)
        storeAndPush(*a, *row, changedValue(areas->settings(), *row));
    QStringList fields;
    QStringList secretFields;
    for (const SettingRow* row : pushed) {
        SCOPED_TRACE(row->key.data());
        EXPECT_TRUE(processUntil([&] { return copyOf(*b, *row) == changedValue(areas->settings(), *row); }));
        EXPECT_EQ(copyOf(*b, *row).typeId(), changedValue(areas->settings(), *row).typeId());
        (row->secret ? secretFields : fields) << row->field;
    }
    std::sort(fields.begin(), fields.end());
    std::sort(secretFields.begin(), secretFields.end());
    EXPECT_EQ(document().keys(), fields);
    EXPECT_EQ(document(secretsPath()).keys(), secretFields);
    EXPECT_EQ(secretFields,
        (QStringList{"anthropicApiKey", "oauthClientSecret", "pricesApiKey", "shopifyAccessToken"}));
    EXPECT_EQ(a->mirror().lastError(), std::nullopt);
    EXPECT_TRUE(a->mirror().lastPushAt().has_value());

    // The secrets arrived in B's secure store and nowhere in its preferences.
    QFile file(b->prefs->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    for (const SettingRow* row : pushed) {
        if (row->copy == DeviceCopy::SecureStore) {
            EXPECT_FALSE(stored.contains(changedValue(areas->settings(), *row).toString().toUtf8())) << row->key.data();
        }
    }
}

TEST_F(TwoDevicesOnTheCloud, TheHoldersOfSharedSettingsPushAndShowWhatAnotherDeviceWrote)
{
    b->mirror().startLiveSync();
    await(a->container->notifier(configProvider).save("shpat_token", "kestrel.myshopify.com"));
    await(a->container->notifier(configProvider).saveAnthropicKey("sk-ant-key"));
    await(a->container->notifier(pricesApiKeyProvider).save("pk-key"));
    a->mirror().pushOAuthCredentials("client-id", "client-secret");
    a->container->notifier(brandingProvider)
        .set({.shopName = QString("The Still Room"), .primaryColorHex = QString("112233"),
            .secondaryColorHex = QString("445566")});
    a->container->notifier(barLocationIdProvider).set(QString("bar-loc"));
    a->container->notifier(stripeFeePercentProvider).set(1.4);
    a->container->notifier(showArchivedProductsProvider).set(true);

    const struct {
        const char* name;
        std::function<bool()> arrived;
    } rows[] = {
        {"connection",
            [&] {
                const auto held = credentials(*b);
                return held && held->storeUrl == "kestrel.myshopify.com" && held->accessToken == "shpat_token"
                    && held->anthropicKey == "sk-ant-key";
            }},
        {"prices key",
            [&] {
                const auto value = b->container->read(pricesApiKeyProvider);
                return value.valueOrNull() && *value.valueOrNull() == "pk-key";
            }},
        {"online-store app",
            [&] {
                return syncedSecret(*b, "shopify_oauth_client_id") == "client-id"
                    && syncedSecret(*b, "shopify_oauth_client_secret") == "client-secret";
            }},
        {"branding",
            [&] {
                const BrandingConfig branding = b->container->read(brandingProvider);
                return branding.shopName == "The Still Room" && branding.primaryColorHex == "112233"
                    && branding.secondaryColorHex == "445566";
            }},
        {"bar location", [&] { return b->container->read(barLocationIdProvider) == "bar-loc"; }},
        {"card fee", [&] { return b->container->read(stripeFeePercentProvider) == 1.4; }},
        {"stock-take flag", [&] { return b->container->read(showArchivedProductsProvider); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(processUntil(row.arrived));
    }
    EXPECT_EQ(document().value("stripeFeePercent").typeId(), QMetaType::Double);
}

// A small area that this test alone builds: one setting row, and a holder built from it.
constexpr SettingRowOf<bool> kCellarDoorOpen{
    SettingRow::flag("cellar_door_open"_L1, false, Sharing::Pushed, "cellarDoorOpen")};
const state::NotifierProvider<FlagSetting> cellarDoorOpenProvider =
    settingProvider<FlagSetting>("cellarDoorOpenProvider", kCellarDoorOpen);

void registerCellarArea(AreaRegistry& registry) { registry.settings().add<cellarDoorOpenProvider>(kCellarDoorOpen); }

TEST_F(TwoDevices, ARowAddedToTheTableIsStoredPushedAndPulled)
{
    auto withCellar = std::make_shared<AreaRegistry>();
    registerAllAreaLogic(*withCellar);
    registerCellarArea(*withCellar);
    areas = withCellar;
    auto c = signedInDevice("till-c");
    auto d = signedInDevice("till-d");
    EXPECT_FALSE(d->settled(cellarDoorOpenProvider));

    c->container->notifier(cellarDoorOpenProvider).set(true);
    EXPECT_EQ(platform::Preferences(c->prefs->filePath()).getBool("cellar_door_open"), true);
    ASSERT_TRUE(documentHolds([](const QVariantMap& doc) { return doc.value("cellarDoorOpen") == true; }));

    await(d->mirror().pull());
    EXPECT_EQ(d->prefs->getBool("cellar_door_open"), true);
    EXPECT_TRUE(d->settled(cellarDoorOpenProvider));

    // A device whose table lacks the row neither pushes nor takes it.
    a->prefs->setBool("cellar_door_open", false);
    a->mirror().pushPref("cellar_door_open", false);
    await(a->mirror().pull());
    EXPECT_EQ(a->prefs->getBool("cellar_door_open"), false);
    EXPECT_EQ(document().value("cellarDoorOpen"), true);
}

TEST_F(TwoDevicesOnTheCloud, AHolderPushesItsRowWhereTheRegistryLacksItsAreaAndASecretStaysOutOfTheDocument)
{
    areas = std::make_shared<AreaRegistry>();
    auto c = signedInDevice("till-c");
    c->container->notifier(tipPromptEnabledProvider).set(false);
    await(c->container->notifier(pricesApiKeyProvider).save("pk-key"));
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.value("tipPromptEnabled") == false; }));
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.value("pricesApiKey") == "pk-key"; }, secretsPath()));
    EXPECT_FALSE(document().contains("pricesApiKey"));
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

TEST_F(TwoDevicesOnTheCloud, ClearingATextOnOneDeviceKeepsItOnTheOthers)
{
    b->mirror().startLiveSync();
    await(a->container->notifier(configProvider).saveAnthropicKey("sk-ant-key"));
    a->container->notifier(shopLocationIdProvider).set(QString("shop-loc"));
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("shop_location_id") == "shop-loc"; }));
    ASSERT_TRUE(processUntil([&] { return syncedSecret(*b, "anthropic_api_key") == "sk-ant-key"; }));

    await(a->container->notifier(configProvider).saveAnthropicKey(""));
    a->container->notifier(shopLocationIdProvider).set(std::nullopt);
    a->container->notifier(vatNumberProvider).set("GB-marker");
    ASSERT_TRUE(processUntil([&] { return b->container->read(vatNumberProvider) == "GB-marker"; }));

    const QVariantMap doc = document();
    EXPECT_EQ(document(secretsPath()).value("anthropicApiKey"), QString());
    EXPECT_TRUE(platform::isNullValue(doc.value("shopLocationId")));
    EXPECT_TRUE(doc.contains("shopLocationId"));
    EXPECT_EQ(syncedSecret(*b, "anthropic_api_key"), "sk-ant-key");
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
    const QString otherPath = configPath("other_store");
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
    EXPECT_FALSE(await(a->localDocuments->get(configPath())).exists);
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
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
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
    EXPECT_EQ(a->container->read(backgroundFailuresProvider).message, StoreCloudConfigNotifier::kPushFailedPrefix + failure)
        << "a push nobody waits for is shown";
    const QString report = await(a->mirror().runSelfTest());
    EXPECT_EQ(report, "Firebase user: " + uid
                          + "\nStore ID: no/such/store\nLive listener attached: NO\nLast auto-push: never  ERROR: "
                          + failure + "\n\n❌ Write FAILED: " + failure + "\n");
}

} // namespace
