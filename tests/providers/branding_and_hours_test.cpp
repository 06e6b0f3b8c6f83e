#include "platform/preferences.h"
#include "providers/branding_provider.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"
#include "providers/people/shop_hours_provider.h"
#include "state/provider_container.h"
#include "support/core/recording_push_hook.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::RecordingPushHook;
using ravelin::test::processFor;

namespace {

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<RecordingPushHook> hook = std::make_shared<RecordingPushHook>();
    state::ProviderContainer container{{
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook),
    }};
};

TEST(BrandingConfig, ColourTexts)
{
    const struct {
        const char* text;
        QRgb rgb;
    } cases[] = {{"#1f75ce", 0x1f75ce}, {"1F75CE", 0x1f75ce}, {"ABC", 0x000abc}, {"", 0x000000}, {"zz0000", 0x005c91},
        {"FF001A4D", 0x001a4d}, {"##001A4D", 0x001a4d}};
    for (const auto& c : cases) {
        const QColor colour = BrandingConfig::colorFromHex(c.text);
        EXPECT_EQ(colour.rgb() & 0xffffff, c.rgb) << c.text;
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST_F(Fixture, BrandingLoadsStoredTextsAndKeepsAnEmptyName)
{
    prefs->setString("branding_shop_name", "");
    prefs->setString("branding_primary_color", "112233");
    EXPECT_EQ(container.read(brandingProvider), BrandingConfig{});
    processFor(5);
    const BrandingConfig loaded = container.read(brandingProvider);
    EXPECT_EQ(loaded.shopName, "");
    EXPECT_EQ(loaded.primaryColorHex, "112233");
    EXPECT_EQ(loaded.secondaryColorHex, "1F75CE");
    EXPECT_EQ(loaded.logoPath, std::nullopt);
}

TEST_F(Fixture, BrandingSetStoresAllButPushesOnlyWhatWasGiven)
{
    processFor(5);
    container.notifier(brandingProvider).set({.shopName = QString("The Still Room")});
    EXPECT_EQ(prefs->getString("branding_shop_name"), "The Still Room");
    EXPECT_EQ(prefs->getString("branding_primary_color"), "001A4D");
    EXPECT_EQ(prefs->getString("branding_secondary_color"), "1F75CE");
    EXPECT_FALSE(prefs->contains("branding_logo_path"));
    ASSERT_EQ(hook->pushed.size(), 1);
    EXPECT_EQ(hook->pushed[0].first, "branding_shop_name");
    EXPECT_TRUE(hook->logos.isEmpty());

    container.notifier(brandingProvider).set({.logoPath = QString("/tmp/logo.png"), .clearLogo = true});
    EXPECT_EQ(container.read(brandingProvider).logoPath, std::nullopt);
    ASSERT_EQ(hook->logos.size(), 1);
    EXPECT_EQ(hook->logos[0], std::nullopt);
}

TEST(ShopHoursConfig, OpenNowFollowsTheDayAndItsMinutes)
{
    const ShopHoursConfig hours = ShopHoursConfig::defaults();
    const QDate monday(2026, 12, 14);
    const QDate sunday(2026, 12, 20);
    EXPECT_TRUE(hours.isOpenAt(QDateTime(monday, QTime(9, 0))));
    EXPECT_TRUE(hours.isOpenAt(QDateTime(monday, QTime(16, 59, 59))));
    EXPECT_FALSE(hours.isOpenAt(QDateTime(monday, QTime(17, 0))));
    EXPECT_FALSE(hours.isOpenAt(QDateTime(monday, QTime(8, 59))));
    EXPECT_FALSE(hours.isOpenAt(QDateTime(sunday, QTime(12, 0))));

    ShopHoursConfig closingAtMidnight = hours;
    closingAtMidnight.days[1].closeMinutes = 0;
    for (const QTime t : {QTime(0, 0), QTime(9, 0), QTime(12, 0), QTime(23, 59)})
        EXPECT_FALSE(closingAtMidnight.isOpenAt(QDateTime(monday, t))) << t.toString().toStdString();
    EXPECT_EQ(DayHours::timeLabel(540), "09:00");
    EXPECT_EQ(DayHours::timeLabel(1020), "17:00");
    EXPECT_EQ(DayHours::timeLabel(1440), "24:00");
}

TEST_F(Fixture, SettingSundayOpenUsesItsDefaultTimesAndStoresOnlyThatField)
{
    processFor(5);
    container.notifier(shopHoursConfigProvider).setDayOpen(7, true);
    const DayHours sunday = container.read(shopHoursConfigProvider).days.value(7);
    EXPECT_EQ(sunday, (DayHours{true, 540, 1020}));
    EXPECT_EQ(prefs->keys(), QStringList{"shop_day_7_open"});
    EXPECT_TRUE(hook->pushed.isEmpty());

    state::ProviderContainer again{{state::overrideWithValue(preferencesProvider, prefs)}};
    again.read(shopHoursConfigProvider);
    EXPECT_EVENTUALLY_TRUE(again.read(shopHoursConfigProvider).days.value(7).isOpen);
}

} // namespace
