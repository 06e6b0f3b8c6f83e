/*
 * Clicks the version label in the Account tab's footer and checks that the fifth click turns test
 * builds on and the sixth turns them off again.
 */
#include "design/widgets/about_footer.h"
#include "screens/settings/account_tab.h"
#include "settings_fixture.h"
#include "update_checker/update_providers.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

class FooterVersionTapsTest : public test::SettingsFixture {};

TEST_F(FooterVersionTapsTest, TheAccountTabsFooterVersionSwitchesTestBuilds)
{
    open();
    auto* footer = on<settings::AccountTab>("Account")->findChild<design::AboutFooter*>();
    ASSERT_NE(footer, nullptr);
    ASSERT_NE(footer->versionLabel(), nullptr);
    const std::shared_ptr<UpdateService> updates = container->read(updateServiceProvider);
    // Earlier messages may still be children of the window, so the last one found counts; with
    // none there the result is an empty string.
    const auto lastMessage = [&] {
        const auto shown = screen->window()->findChildren<QLabel*>("transientMessage");
        return shown.isEmpty() ? QString() : shown.last()->text();
    };
    // Four taps out of five leave one, hence "1 more tap…" with the setting still off.
    for (int tap = 1; tap <= 4; ++tap)
        QTest::mouseClick(footer->versionLabel(), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), "1 more tap…");
    EXPECT_FALSE(updates->state().testBuildsEnabled);
    QTest::mouseClick(footer->versionLabel(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(updates->state().testBuildsEnabled);
    EXPECT_EQ(lastMessage(), FooterVersionTaps::kTurnedOn);
    // One tap is enough to switch back; there is no second count to five.
    QTest::mouseClick(footer->versionLabel(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(updates->state().testBuildsEnabled);
    EXPECT_EQ(lastMessage(), FooterVersionTaps::kTurnedOff);
}

} // namespace
