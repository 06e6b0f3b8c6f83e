#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/background_failures.h"
#include "providers/config_push_hook.h"
#include "providers/kernel_settings.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/bar/bar_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/sales/sales_settings.h"
#include "providers/platform_providers.h"
#include "support/core/recording_push_hook.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::RecordingPushHook;
using ravelin::test::processFor;

namespace {

struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<RecordingPushHook> hook = std::make_shared<RecordingPushHook>();
    std::unique_ptr<state::ProviderContainer> container = make();

    std::unique_ptr<state::ProviderContainer> make()
    {
        return std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook),
        });
    }
    // Reads the setting as a fresh start would: the default at once, then the stored value.
    template <typename P>
    std::pair<typename P::Value, typename P::Value> freshRead(const P& p)
    {
        container = make();
        const auto first = container->read(p);
        processFor(5);
        return {first, container->read(p)};
    }
};

TEST_F(SettingsFixture, EachTypeGivesItsDefaultFirstThenTheStoredValue)
{
    prefs->setBool("tip_prompt_enabled", false);
    prefs->setInt("loyalty_earn_rate", 3);
    prefs->setDouble("stripe_fee_percent", 1.4);
    prefs->setString("business_vat_number", "GB123");
    prefs->setString("shop_location_id", "gid://shopify/Location/1");
    prefs->setInt("brindleBarMode", 2);
    prefs->setString("app_theme_mode", "dark");

    EXPECT_EQ(freshRead(tipPromptEnabledProvider), std::make_pair(true, false));
    EXPECT_EQ(freshRead(loyaltyEarnRateProvider), std::make_pair(qint64(1), qint64(3)));
    EXPECT_EQ(freshRead(stripeFeePercentProvider), std::make_pair(1.7, 1.4));
    EXPECT_EQ(freshRead(vatNumberProvider), std::make_pair(QString(), QString("GB123")));
    EXPECT_EQ(freshRead(shopLocationIdProvider),
        std::make_pair(std::optional<QString>(), std::optional<QString>("gid://shopify/Location/1")));
    EXPECT_EQ(freshRead(brindleBarModeProvider), std::make_pair(BrindleBarMode::nonBrindleBar, BrindleBarMode::all));
    EXPECT_EQ(freshRead(appThemeModeProvider), std::make_pair(AppThemeMode::system, AppThemeMode::dark));
}

TEST_F(SettingsFixture, AFreshDeviceShowsDefaultsAndWritesNothing)
{
    EXPECT_EQ(freshRead(barMenuPaperSizeProvider), std::make_pair(QString("A5"), QString("A5")));
    EXPECT_EQ(freshRead(scanPauseMillisecondsProvider), std::make_pair(qint64(1000), qint64(1000)));
    EXPECT_EQ(freshRead(uiZoomProvider), std::make_pair(1.0, 1.0));
    EXPECT_EQ(freshRead(scanBeepEnabledProvider), std::make_pair(true, true));
    EXPECT_TRUE(prefs->keys().isEmpty());
}

TEST_F(SettingsFixture, StoredValuesOutOfRangeOrOfTheWrongTypeLoadByTheRules)
{
    const struct {
        const char* name;
        std::function<void()> store;
        std::function<void()> check;
    } cases[] = {
        {"zoom 0.2 loads as 0.5", [&] { prefs->setDouble("ui_zoom", 0.2); },
            [&] { EXPECT_EQ(freshRead(uiZoomProvider).second, 0.5); }},
        {"zoom NaN loads as 1", [&] { prefs->setDouble("ui_zoom", qQNaN()); },
            [&] { EXPECT_EQ(freshRead(uiZoomProvider).second, 1.0); }},
        {"bar filter 5 loads as all", [&] { prefs->setInt("brindleBarMode", 5); },
            [&] { EXPECT_EQ(freshRead(brindleBarModeProvider).second, BrindleBarMode::all); }},
        {"bar filter -1 loads as non-bar", [&] { prefs->setInt("brindleBarMode", -1); },
            [&] { EXPECT_EQ(freshRead(brindleBarModeProvider).second, BrindleBarMode::nonBrindleBar); }},
        {"unknown theme loads as system", [&] { prefs->setString("app_theme_mode", "purple"); },
            [&] { EXPECT_EQ(freshRead(appThemeModeProvider).second, AppThemeMode::system); }},
        {"unknown paper size keeps A5", [&] { prefs->setString("bar_menu_paper_size", "A3"); },
            [&] { EXPECT_EQ(freshRead(barMenuPaperSizeProvider).second, "A5"); }},
        {"2.5 for an integer keeps the default", [&] { prefs->setDouble("loyalty_earn_rate", 2.5); },
            [&] { EXPECT_EQ(freshRead(loyaltyEarnRateProvider).second, 1); }},
        {"a text for a flag keeps the default", [&] { prefs->setString("tip_prompt_enabled", "no"); },
            [&] { EXPECT_TRUE(freshRead(tipPromptEnabledProvider).second); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        c.check();
    }
}

TEST_F(SettingsFixture, WritesAreNormalisedStoredAndPushedOnlyWhenShared)
{
    const struct {
        const char* name;
        std::function<void()> write;
        const char* key;
        QVariant stored; // invalid: the key is absent
        bool pushed;
        QVariant pushedValue;
    } cases[] = {
        {"zoom 2.5", [&] { container->notifier(uiZoomProvider).set(2.5); }, "ui_zoom", 2.0, false, {}},
        {"scan pause -300", [&] { container->notifier(scanPauseMillisecondsProvider).set(-300); }, "pos_scan_pause_ms",
            qint64(0), false, {}},
        {"paper a4", [&] { container->notifier(barMenuPaperSizeProvider).set("a4"); }, "bar_menu_paper_size", "A5", true,
            "A5"},
        {"paper A4", [&] { container->notifier(barMenuPaperSizeProvider).set("A4"); }, "bar_menu_paper_size", "A4", true,
            "A4"},
        {"auto refresh off", [&] { container->notifier(productAutoRefreshHoursProvider).set(0); },
            "product_auto_refresh_hours", qint64(0), true, qint64(0)},
        {"VAT number trimmed", [&] { container->notifier(vatNumberProvider).set("  GB 123 "); },
            "business_vat_number", "GB 123", true, "GB 123"},
        {"sales monitor interval is uploaded only",
            [&] { container->notifier(salesMonitorIntervalProvider).set(60); }, "sales_monitor_interval", qint64(60),
            false, {}},
        {"test mode stays on the device", [&] { container->notifier(stripeTestModeProvider).set(true); },
            "stripe_test_mode", true, false, {}},
        {"scan beep stays on the device", [&] { container->notifier(scanBeepEnabledProvider).set(false); },
            "scan_beep_enabled", false, false, {}},
        {"shop location cleared", [&] { container->notifier(shopLocationIdProvider).set(std::nullopt); },
            "shop_location_id", QVariant(), true, QVariant::fromValue(nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs->setString("shop_location_id", "gid://L/1");
        hook->pushed.clear();
        c.write();
        platform::Preferences reread(prefs->filePath());
        if (!c.stored.isValid()) {
            EXPECT_FALSE(reread.contains(c.key));
        } else if (c.stored.metaType() == QMetaType::fromType<double>()) {
            EXPECT_EQ(reread.getDouble(c.key), c.stored.toDouble());
        } else if (c.stored.metaType() == QMetaType::fromType<qint64>()) {
            EXPECT_EQ(reread.getInt(c.key), c.stored.toLongLong());
        } else if (c.stored.metaType() == QMetaType::fromType<bool>()) {
            EXPECT_EQ(reread.getBool(c.key), c.stored.toBool());
        } else {
            EXPECT_EQ(reread.getString(c.key), c.stored.toString());
        }
        if (c.pushed) {
            ASSERT_EQ(hook->pushed.size(), 1);
            EXPECT_EQ(hook->pushed[0].first, c.key);
            EXPECT_EQ(hook->pushed[0].second, c.pushedValue);
        } else {
            EXPECT_TRUE(hook->pushed.isEmpty());
        }
    }
}

TEST_F(SettingsFixture, AValueThatCannotBeStoredIsShownAndHeldButNotShared)
{
    // The preferences file would sit under a file, not a folder.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prefs = std::make_shared<platform::Preferences>(dir.filePath("not-a-folder/prefs.ini"));
    container = make();
    container->notifier(vatNumberProvider).set("GB123");
    EXPECT_EQ(container->read(vatNumberProvider), "GB123") << "the value stays for the rest of the run";
    const QString shown = container->read(backgroundFailuresProvider).message;
    EXPECT_TRUE(shown.startsWith("The setting \"VAT Registration Number\" could not be saved: The preferences could not be saved"))
        << shown.toStdString();
    EXPECT_TRUE(hook->pushed.isEmpty()) << "a value this device could not keep is not given to the others";
}

TEST_F(SettingsFixture, ZoomNudgeAndReset)
{
    auto& zoom = container->notifier(uiZoomProvider);
    zoom.set(2.0);
    zoom.nudge(0.1);
    EXPECT_EQ(container->read(uiZoomProvider), 2.0);
    zoom.nudge(-0.1);
    EXPECT_DOUBLE_EQ(container->read(uiZoomProvider), 1.9);
    zoom.reset();
    EXPECT_EQ(platform::Preferences(prefs->filePath()).getDouble("ui_zoom"), 1.0);
}

TEST_F(SettingsFixture, EnsureLoadedGivesTheStoredIdBeforeTheLoadHasRun)
{
    prefs->setString("bar_location_id", "gid://L/7");
    auto& bar = container->notifier(barLocationIdProvider);
    EXPECT_EQ(container->read(barLocationIdProvider), std::nullopt);
    EXPECT_EQ(bar.ensureLoaded(), "gid://L/7");
    EXPECT_EQ(container->read(barLocationIdProvider), "gid://L/7");
}

TEST_F(SettingsFixture, AValueSetBeforeTheLoadIsNotOverwritten)
{
    prefs->setInt("loyalty_earn_rate", 3);
    container->notifier(loyaltyEarnRateProvider).set(5);
    EXPECT_EVENTUALLY_EQ(container->read(loyaltyEarnRateProvider), 5);
}

} // namespace
