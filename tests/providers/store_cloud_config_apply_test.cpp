/*
 * Tests how a store's shared settings document turns into a device's preferences, secrets, tab box
 * and logo file, and how an upload builds that document from a device. Most tests write the
 * document straight into the database, pull on device B and compare what B then stores. The others
 * change device A and wait, with B either pulling or following the document by live sync, which
 * has to be started first. Stored values and provider values are checked separately, because a
 * pull first stores and then reloads.
 */
#include "store_cloud_config_fixture.h"

#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/sales/sales_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/people/shop_hours_provider.h"
#include "support/wait.h"

#include <QFile>
#include <QImage>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// One text serves as the document's value and as the expected content of the box, so it has to
// arrive unchanged, as text and not as a parsed list.
const QString kPinned = QStringLiteral(R"([{"id":"t1","path":"/pos","title":"Till","isPinned":true}])");

// What device B's preferences hold under a key, typed as stored.
QVariant stored(MirrorDevice& d, const QString& key)
{
    // The first getter that answers decides the type of the result, so a stored 2.0 comes back as
    // a double and not as a whole number. A key that no getter answers gives an invalid QVariant,
    // which the tables below write as {}.
    if (const auto v = d.prefs->getBool(key))
        return *v;
    if (const auto v = d.prefs->getInt(key))
        return *v;
    if (const auto v = d.prefs->getDouble(key))
        return *v;
    if (const auto v = d.prefs->getString(key))
        return *v;
    return {};
}

QString writePng(const QString& path, Qt::GlobalColor colour)
{
    // One flat colour lets the tests tell which picture a file holds from the pixel at (0, 0)
    // alone, and PNG keeps that colour exactly.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST_F(TwoDevices, EachSettingIsAppliedOnlyWhenItHasItsFieldsKind)
{
    // Set beforehand so that a refused value shows as the old one kept. For the other keys a
    // refusal shows as a key that is still absent.
    b->prefs->setString("business_vat_number", "GB-KEPT");
    b->prefs->setString("business_address", "Kept Road");
    b->prefs->setBool("tip_prompt_enabled", true);
    // Whole numbers are accepted where a fraction is wanted, but not the reverse: stripeFeePercent
    // 2 is stored as 2.0, while salesMonitorInterval 120.0 is refused although it has no
    // fractional part. Texts such as "25" or "false" are not converted. The hours are judged entry
    // by entry, so day_1_open is stored although day_1_start beside it is refused, and day_8_open
    // is left out although it is a bool.
    writeDocument({
        {"salesMonitorInterval", 120.0},
        {"salesMonitorOoInterval", qint64(900)},
        {"loyaltyEarnRate", 2.5},
        {"stripeFeePercent", qint64(2)},
        {"stripePerTransactionPenceFee", "25"},
        {"tipPromptEnabled", "false"},
        {"barTabEnabled", false},
        {"posThermalReceipt", qint64(1)},
        {"businessName", qint64(42)},
        {"vatNumber", ""},
        {"businessAddress", QVariant::fromValue(nullptr)},
        {"stripeLocationId", QVariantList{"tml"}},
        {"salesAlertReminderMax", true},
        {"shopifyAccessToken", "shpat_doc"},
        {"shopHours", QVariantMap{{"day_1_open", false}, {"day_1_start", "540"}, {"day_2_end", qint64(1000)},
                          {"day_3_start", 600.0}, {"day_8_open", true}}},
    });
    await(b->mirror().pull());

    const struct {
        const char* key;
        QVariant expected;
    } rows[] = {
        {"sales_monitor_interval", {}},
        {"sales_monitor_oo_interval", qint64(900)},
        {"loyalty_earn_rate", {}},
        {"stripe_fee_percent", 2.0},
        {"stripe_per_transaction_pence_fee", {}},
        {"tip_prompt_enabled", true},
        {"bar_tab_mode", false},
        {"pos_thermal_receipt", {}},
        {"branding_shop_name", {}},
        {"business_vat_number", "GB-KEPT"},
        {"business_address", "Kept Road"},
        {"stripe_location_id", {}},
        {"sales_alert_reminder_max", {}},
        {"shopify_access_token", {}},
        {"shop_day_1_open", false},
        {"shop_day_1_start", {}},
        {"shop_day_2_end", qint64(1000)},
        {"shop_day_3_start", {}},
        {"shop_day_8_open", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const QVariant value = stored(*b, row.key);
        EXPECT_EQ(value, row.expected);
        // QVariant compares numbers by value across types, so a whole 2 would pass as 2.0 in the
        // check above. Comparing the type ids catches a value stored under the wrong type.
        EXPECT_EQ(value.typeId(), row.expected.typeId());
    }
    // The token goes to the secure store, which is why its row in the table expects nothing in the
    // preferences.
    EXPECT_EQ(await(b->secrets->read("shopify_access_token")), "shpat_doc");
    EXPECT_EQ(b->settled(stripeFeePercentProvider), 2.0);
    EXPECT_FALSE(b->settled(shopHoursConfigProvider).days.value(1).isOpen);

    // The same field with a real fraction, to show that the percentage is not rounded to a whole
    // number.
    writeDocument({{"stripeFeePercent", 2.5}});
    await(b->mirror().pull());
    EXPECT_EQ(b->prefs->getDouble("stripe_fee_percent"), 2.5);
}

TEST_F(TwoDevices, APulledValueIsKeptAsItsHolderKeepsATypedOne)
{
    // The document brings only spaces for this field, so this older value has to survive the pull.
    b->prefs->setString("stock_take_notification_emails", "kept@kestrel.example");
    // Each text differs from the form expected in the table: outer spaces and the line break go,
    // the store's address shrinks to its host in lower case, and the paper size "a4" ends up as
    // "A5".
    writeDocument({
        {"vatNumber", "  GB 123 "},
        {"businessAddress", " 1 Cask Lane\n"},
        {"shopifyStoreUrl", "https://Kestrel.myshopify.com/admin"},
        {"barMenuPaperSize", "a4"},
        {"stockTakeNotificationEmails", "   "},
        {"pricesApiKey", " pk-key "},
    });
    await(b->mirror().pull());

    const struct {
        const char* key;
        QVariant expected;
    } rows[] = {
        {"business_vat_number", "GB 123"},
        {"business_address", "1 Cask Lane"},
        {"shopify_store_url", "kestrel.myshopify.com"},
        {"bar_menu_paper_size", "A5"},
        // Blank once trimmed, so it changes nothing, as an empty text does.
        {"stock_take_notification_emails", "kept@kestrel.example"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(stored(*b, row.key), row.expected);
    }
    // A secret left in an older document is taken trimmed too.
    EXPECT_EQ(await(b->secrets->read("prices_api_key")), "pk-key");
    EXPECT_EQ(b->settled(vatNumberProvider), "GB 123");
}

TEST_F(TwoDevices, ABadMapOrTextEndsTheApplyStepAndReloadsNothing)
{
    // Each value here can be applied. Each row then replaces one of them with a value of the wrong
    // kind, so the failure can come from that field alone.
    const QVariantMap good{
        {"vatNumber", "GB-NEW"},
        {"shopHours", QVariantMap{{"day_1_open", false}}},
        {"locationRoles", QVariantMap{{"roles", QVariantMap{{"loc", "shop"}}}}},
        {"pinnedTabs", kPinned},
        {"logoUrl", ""},
    };
    // The rows follow the order in which the fields are applied, and the flags tell which steps
    // were finished before the bad one. With pinnedTabs as the number 5, the hours and roles are
    // already stored and the tabs are not. Nothing is rolled back.
    const struct {
        const char* field;
        QVariant bad;
        bool hoursStored, rolesStored, pinnedStored;
    } rows[] = {
        {"shopHours", "Mon-Sat 9-5", false, false, false},
        {"locationRoles", QVariantList{"loc"}, true, false, false},
        {"pinnedTabs", qint64(5), true, true, false},
        {"logoUrl", QVariantMap{{"url", "x"}}, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        // A new device for each row, because keys stored during an earlier row would make the
        // flags of a later one meaningless.
        auto c = signedInDevice(QStringLiteral("till-") + row.field);
        c->prefs->setString("business_vat_number", "GB-OLD");
        // Read before the pull so that the provider already holds the old number. Without this,
        // the last check of the row could not tell a missing reload from a first read.
        EXPECT_EQ(c->settled(vatNumberProvider), "GB-OLD");

        QVariantMap doc = good;
        doc.insert(row.field, row.bad);
        writeDocument(doc);
        // The failure has to reach the caller of the pull, and its message has to name the field
        // at fault.
        try {
            await(c->mirror().pull());
            ADD_FAILURE() << "the pull did not fail";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(QString(e.what()).contains(row.field)) << e.what();
        }
        // The VAT number is stored in each row, so it is applied before the four fields of the
        // table. The provider still gives GB-OLD at the end, since the failed pull never came to
        // the reload.
        EXPECT_EQ(c->prefs->getString("business_vat_number"), "GB-NEW");
        EXPECT_EQ(c->prefs->contains("shop_day_1_open"), row.hoursStored);
        EXPECT_EQ(c->prefs->contains("location_roles_json"), row.rolesStored);
        EXPECT_EQ(c->tabs().contains("pinned_tabs"), row.pinnedStored);
        EXPECT_EQ(c->settled(vatNumberProvider), "GB-OLD");
    }
}

TEST_F(TwoDevices, OnlyADeviceWithoutTabsOfItsOwnAdoptsThePinnedTabsAndOnlyOnce)
{
    // An invalid QVariant means that the key is not put into the box at all, while "" is put as an
    // empty text. Both count as having no tabs. In the last row the open tabs alone are enough to
    // keep the pinned ones out.
    const struct {
        const char* name;
        QVariant pinned, open;
        QVariant expected;
    } rows[] = {
        {"fresh", {}, {}, kPinned},
        {"empty texts", "", "", kPinned},
        {"own pinned tabs", "[mine]", {}, "[mine]"},
        {"own open tabs", {}, "[open]", {}},
    };
    writeDocument({{"pinnedTabs", kPinned}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Device B is used for all rows, so what the row before adopted has to go first; otherwise
        // it would count as B's own tabs.
        b->tabs().clear();
        if (row.pinned.isValid())
            b->tabs().put("pinned_tabs", row.pinned);
        if (row.open.isValid())
            b->tabs().put("open_tabs", row.open);
        await(b->mirror().pull());
        EXPECT_EQ(b->tabs().get("pinned_tabs"), row.expected);
    }

    // The second half of the rule: B adopts the list with t1, the document then changes to t2, and
    // the next pull leaves t1 in place.
    b->tabs().clear();
    await(b->mirror().pull());
    writeDocument({{"pinnedTabs", R"([{"id":"t2"}])"}, {"vatNumber", "GB1"}});
    await(b->mirror().pull());
    EXPECT_EQ(b->tabs().get("pinned_tabs"), kPinned);

    // A device whose box could not be opened still applies the rest and reloads.
    auto c = signedInDevice("till-c", false);
    // Read before the pull, so that GB1 afterwards proves a reload and not just a first read.
    EXPECT_EQ(c->settled(vatNumberProvider), "");
    await(c->mirror().pull());
    EXPECT_EQ(c->settled(vatNumberProvider), "GB1");
}

TEST_F(TwoDevicesOnTheCloud, AFreshDevicePullsTheConnectionKeysBrandingAndSettings)
{
    // Saving the connection and setting the two values happen on A only; B is not following live
    // and learns of them by its pull.
    await(a->container->notifier(configProvider).save("shpat_token", "kestrel.myshopify.com"));
    a->container->notifier(brandingProvider).set({.shopName = QString("The Still Room")});
    a->container->notifier(loyaltyEarnRateProvider).set(4);
    // The setters return before the document is written, so a pull started at once could find it
    // incomplete. The token is awaited on its own because the cloud keeps it in a separate secrets
    // document.
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.contains("businessName") && d.contains("loyaltyEarnRate"); }));
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.contains("shopifyAccessToken"); }, secretsPath()));

    EXPECT_FALSE(b->prefs->contains("shopify_store_url"));
    await(b->mirror().pull());
    EXPECT_EQ(b->prefs->getString("shopify_store_url"), "kestrel.myshopify.com");
    // The configuration is loaded asynchronously even after the pull has ended. Its value then has
    // two layers: the loaded result, and inside it an optional that is empty when no connection is
    // configured.
    ASSERT_TRUE(processUntil([&] { return !b->container->read(configProvider).isLoading(); }));
    const auto config = b->container->read(configProvider);
    ASSERT_TRUE(config.valueOrNull() && config.valueOrNull()->has_value());
    EXPECT_EQ((*config.valueOrNull())->accessToken, "shpat_token");
    EXPECT_EQ(b->settled(brandingProvider).shopName, "The Still Room");
    EXPECT_EQ(b->settled(loyaltyEarnRateProvider), 4);
}

TEST_F(TwoDevices, AnUploadSendsEverySharedSettingAndLeavesOutWhatTheDeviceLacks)
{
    // Written earlier by another device.
    writeDocument({
        {"shopHours", QVariantMap{{"day_1_open", true}, {"day_2_start", qint64(600)}}},
        {"barLocationId", "bar-1"},
        {"oauthClientId", "client-id"},
    });
    // Started before A uploads, because the checks at the end expect B to follow without a pull.
    b->mirror().startLiveSync();
    await(a->mirror().upload());
    QVariantMap doc = document();
    // A has no hours of its own, so its upload must leave those of the other device as they were.
    EXPECT_EQ(doc.value("shopHours"), (QVariantMap{{"day_1_open", true}, {"day_2_start", qint64(600)}}));
    // What A sends while nothing has been set on it: the defaults, with an empty text where there
    // is none. The last two rows are not A's at all; they come from the document written above and
    // have to outlive the upload.
    const struct {
        const char* field;
        QVariant expected;
    } defaults[] = {
        {"shopifyStoreUrl", ""},
        {"businessName", ""},
        {"barTabEnabled", false},
        {"tipPromptEnabled", true},
        {"loyaltyEarnRate", qint64(1)},
        {"stripeFeePercent", 1.7},
        {"stripePerTransactionPenceFee", qint64(20)},
        {"productAutoRefreshHours", qint64(24)},
        {"salesMonitorInterval", qint64(120)},
        {"salesMonitorOoInterval", qint64(1800)},
        {"salesMonitorLookback", qint64(8)},
        {"salesMonitorHide5cl", false},
        {"salesAlertReminderInterval", qint64(300)},
        {"salesAlertReminderMax", qint64(3)},
        {"pinnedTabs", ""},
        {"barLocationId", "bar-1"},
        {"oauthClientId", "client-id"},
    };
    for (const auto& row : defaults) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(doc.value(row.field), row.expected);
        // The type matters here too, since a device that pulls 1.0 where a whole number is wanted
        // would refuse it.
        EXPECT_EQ(doc.value(row.field).typeId(), row.expected.typeId());
    }
    // The embedded store keeps no secret in any document.
    for (const char* absent : {"shopifyAccessToken", "anthropicApiKey", "pricesApiKey", "oauthClientSecret",
             "shopLocationId", "barMenuPaperSize", "locationRoles", "logoUrl"})
        EXPECT_FALSE(doc.contains(absent)) << absent;
    EXPECT_EQ(a->mirror().lastPushAt(), std::nullopt);

    // Hours and monitor settings travel only this way, entry by entry.
    a->container->notifier(shopHoursConfigProvider).setDayOpen(1, false);
    // Values unlike the defaults, so the second upload can be told from the first: 60 replaces
    // 120.
    a->container->notifier(salesMonitorIntervalProvider).set(60);
    a->container->notifier(locationRolesProvider).setRole("loc", LocationRole::warehouse);
    a->tabs().put("pinned_tabs", kPinned);
    await(a->container->notifier(configProvider).save("shpat_token", "kestrel.myshopify.com"));
    await(a->mirror().upload());
    doc = document();
    // Merged by entry: A's day_1_open replaces the older true, while day_2_start, which A never
    // set, stays at 600.
    EXPECT_EQ(doc.value("shopHours"), (QVariantMap{{"day_1_open", false}, {"day_2_start", qint64(600)}}));
    EXPECT_EQ(doc.value("salesMonitorInterval"), qint64(60));
    EXPECT_EQ(doc.value("locationRoles").toMap().value("roles"), (QVariantMap{{"loc", "warehouse"}}));
    EXPECT_EQ(doc.value("locationRoles").toMap().value("schemaVersion"), qint64(1));
    EXPECT_EQ(doc.value("pinnedTabs"), kPinned);
    EXPECT_FALSE(doc.contains("shopifyAccessToken"));
    // On the embedded store the saved token goes into neither document, so the secrets document is
    // not even created.
    EXPECT_FALSE(await(database().get(secretsPath())).exists);

    ASSERT_TRUE(processUntil([&] { return b->container->read(salesMonitorIntervalProvider) == 60; }));
    EXPECT_TRUE(processUntil([&] { return !b->container->read(shopHoursConfigProvider).days.value(1).isOpen; }));
    // The 600 comes from day_2_start, the entry A lacks, so B has received the merged hours and
    // not only A's.
    EXPECT_EQ(b->settled(shopHoursConfigProvider).days.value(2).openMinutes, 600);
}

TEST_F(TwoDevices, TheLogoTravelsThroughFileStorageAndAClearedLogoStaysElsewhere)
{
    b->mirror().startLiveSync();
    const QString chosen = writePng(dir.filePath("chosen-logo.png"), Qt::red);
    a->container->notifier(brandingProvider).set({.logoPath = chosen});
    // The path takes no device, so A and B share this one file within the test process. That is
    // why A's own picture is written under another name.
    const QString local = StoreCloudConfigNotifier::localLogoPath();
    // B's preference is the sign to wait for; the file is examined only once it names the local
    // copy.
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("branding_logo_path") == local; }));
    EXPECT_EQ(QImage(local).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(b->settled(brandingProvider).logoPath, local);
    const auto metadata = await(a->files->metadata(StoreCloudConfigNotifier::logoObjectPath(kStoreId)));
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->contentType, "image/png");
    const QString address = document().value("logoUrl").toString();
    EXPECT_EQ(a->files->objectPathOf(QUrl(address)), "stores/kestrel_myshopify_com/config/logo");

    // Cleared on A: the address becomes empty and B keeps its logo.
    a->container->notifier(brandingProvider).set({.clearLogo = true});
    ASSERT_TRUE(documentHolds([](const QVariantMap& d) { return d.value("logoUrl") == ""; }));
    // A later change that B does take over. Once it has arrived, B has also seen the document with
    // the empty address, so the checks that the logo is kept do not come too early.
    a->container->notifier(tipPromptEnabledProvider).set(false);
    ASSERT_TRUE(processUntil([&] { return b->prefs->getBool("tip_prompt_enabled") == false; }));
    EXPECT_EQ(b->prefs->getString("branding_logo_path"), local);
    EXPECT_TRUE(QFile::exists(local));

    // A self-test on A is a change of the document: B applies all of it again,
    // fetching the logo that is still stored.
    writeDocument({{"logoUrl", address}, {"vatNumber", "GB-DOC"}});
    ASSERT_TRUE(processUntil([&] { return b->prefs->getString("business_vat_number") == "GB-DOC"; }));
    // Removing the file and changing the number on B alone leaves the document as it is. Both can
    // only come back if B applies the whole document again.
    QFile::remove(local);
    b->prefs->setString("business_vat_number", "GB-LOCAL");
    await(a->mirror().runSelfTest());
    EXPECT_TRUE(processUntil([&] { return QFile::exists(local); }));
    EXPECT_TRUE(processUntil([&] { return b->prefs->getString("business_vat_number") == "GB-DOC"; }));
}

TEST_F(TwoDevices, OnlyThisStoresOwnLogoObjectIsFetchedAndOnlyAnImageReplacesTheLogo)
{
    const QString local = StoreCloudConfigNotifier::localLogoPath();
    // Uploads with the content type image/png whatever the bytes are, so a refusal cannot rest on
    // the declared type.
    const auto logoAddress = [&](const QString& storeId, const QByteArray& bytes) {
        const QString path = StoreCloudConfigNotifier::logoObjectPath(storeId);
        await(a->files->upload(path, bytes, "image/png"));
        return await(a->files->downloadUrl(path)).toString();
    };
    QFile pngFile(writePng(dir.filePath("green.png"), Qt::green));
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray png = pngFile.readAll();

    const struct {
        const char* name;
        // A function, so that the upload happens in the row's own turn. Two rows write to the same
        // object of this store, and done in advance the later upload would replace the bytes the
        // earlier row needs.
        std::function<QString()> address;
    } rows[] = {
        {"a file outside the storage", [&] { return QUrl::fromLocalFile(pngFile.fileName()).toString(); }},
        {"another store's logo", [&] { return logoAddress("other_store", png); }},
        {"a web address", [] { return QStringLiteral("https://example.com/logo.png"); }},
        {"not an image", [&] { return logoAddress(kStoreId, "<svg onload=alert(1)>"); }},
        {"too large",
            [&] { return logoAddress(kStoreId, png + QByteArray(StoreCloudConfigNotifier::kMaxLogoBytes, 0)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with a blue file and no preference. A refused logo must change neither,
        // and unlike an address of the wrong kind it must not make the pull fail.
        writePng(local, Qt::blue);
        b->prefs->remove("branding_logo_path");
        writeDocument({{"logoUrl", row.address()}});
        await(b->mirror().pull());
        EXPECT_FALSE(b->prefs->contains("branding_logo_path"));
        EXPECT_EQ(QImage(local).pixelColor(0, 0), QColor(Qt::blue));
    }

    // The counterpart: the same picture at this store's own path is taken, which turns the blue
    // file green.
    writeDocument({{"logoUrl", logoAddress(kStoreId, png)}});
    await(b->mirror().pull());
    EXPECT_EQ(b->prefs->getString("branding_logo_path"), local);
    EXPECT_EQ(QImage(local).pixelColor(0, 0), QColor(Qt::green));
}

} // namespace
