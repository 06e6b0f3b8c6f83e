/*
 * Checks the HMRC tile on the Accounting & Tax tab: saving a VAT number, switching the sandbox,
 * and connecting or disconnecting. openWith() stores a configuration if one is given, starts the
 * container, signs in and shows the tab. The tests then work the tile's widgets and compare the
 * result with the stored document, the provider and the secrets. Writes finish in the event loop,
 * so outcomes are waited for.
 */
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/accounting/hmrc_connection_provider.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/settings/hmrc_settings_tile.h"
#include "settings_fixture.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

class HmrcSettingsTileTest : public SettingsFixture {
protected:
    QString path() const { return collection("config") + "/hmrc"; }
    QVariantMap stored() { return await(store->get(path())).data; }
    settings::HmrcSettingsTile* tile() const
    {
        return screen->tab("Accounting & Tax")->findChild<settings::HmrcSettingsTile*>();
    }
    // Widgets on a tab page that is not current report isVisible() as false, so the tab must be
    // selected before visibility is checked. Its index is looked up by title and does not depend
    // on the tab order.
    void showTab()
    {
        screen->tabs()->setCurrentIndex(int(settings::SettingsScreen::tabTitles().indexOf("Accounting & Tax")));
        settle();
    }
    // nullopt means that no configuration document exists. The document is written before the
    // container starts, and the location list is fixed to an empty one.
    void openWith(const std::optional<HmrcConfig>& config)
    {
        if (config)
            await(store->set(path(), config->toMap()));
        start({state::overrideProvider(
            locationsProvider, [](state::Ref&) { return std::make_unique<FixedLocations>(QList<ShopifyLocation>()); })});
        signIn();
        if (config) {
            // The screen is built only once the provider holds the configuration, so the tile has
            // the stored number from the start.
            ASSERT_TRUE(processUntil([&] { return container->read(hmrcConfigProvider).has_value(); }));
        }
        screen = std::make_unique<settings::SettingsScreen>(*container);
        screen->resize(1280, 800);
        screen->show();
        showTab();
    }
};

TEST_F(HmrcSettingsTileTest, ANumberIsStoredTrimmedAsTypedAndThenTheSwitchAndStatusShow)
{
    openWith(std::nullopt);
    EXPECT_FALSE(tile()->sandbox()->isVisible());
    EXPECT_FALSE(tile()->statusRow()->isVisible());

    tile()->vatNumber()->setText("   ");
    tile()->saveButton()->click();
    // There is no event to wait for when nothing should happen, so a fixed 100 ms gives an
    // unwanted write the time to show up.
    processFor(100);
    EXPECT_FALSE(await(store->get(path())).exists);

    tile()->vatNumber()->setText("  gb 123/456?789 ");
    tile()->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return await(store->get(path())).exists; }));
    // Only the outer blanks go: "  gb 123/456?789 " keeps its lower case, inner blank, slash and
    // question mark. The map comparison also shows that the sandbox starts off.
    EXPECT_EQ(stored(), QVariantMap({{"vrn", "gb 123/456?789"}, {"useSandbox", false}}));
    EXPECT_TRUE(tile()->sandbox()->isVisible());
    EXPECT_FALSE(tile()->sandbox()->isOn());
    EXPECT_TRUE(tile()->statusRow()->isVisible());
    EXPECT_EQ(tile()->statusText()->text(), "Not connected");
}

TEST_F(HmrcSettingsTileTest, TheSandboxSwitchKeepsTheStoredNumberNotTheTypedOne)
{
    openWith(HmrcConfig{"GB111111111", false});
    EXPECT_EQ(tile()->vatNumber()->text(), "GB111111111");
    // Typed but not saved, so the switch below must write the stored number back and leave this
    // one out.
    tile()->vatNumber()->setText("GB222222222");
    tile()->sandbox()->toggle()->click();
    ASSERT_TRUE(processUntil([&] { return stored().value("useSandbox") == true; }));
    EXPECT_EQ(stored().value("vrn"), "GB111111111");
    EXPECT_EQ(container->read(hmrcConfigProvider), (HmrcConfig{"GB111111111", true}));
}

TEST_F(HmrcSettingsTileTest, ConnectSaysItIsNotAvailableAndDisconnectRemovesTheTokens)
{
    openWith(HmrcConfig{"GB111111111", false});
    EXPECT_EQ(tile()->connectionButton()->text(), "Connect to HMRC");
    tile()->connectionButton()->click();
    EXPECT_EQ(transientMessages(screen.get()), QStringList{settings::HmrcSettingsTile::kNotAvailable});

    // The tokens go straight into the secret store, past the connection status provider, which is
    // why it is invalidated before the tile is expected to change.
    for (const QLatin1String key : {HmrcOAuthService::kAccessTokenKey, HmrcOAuthService::kRefreshTokenKey,
             HmrcOAuthService::kTokenExpiryKey})
        await(secrets->write(key, "value"));
    container->invalidate(hmrcConnectionStatusProvider);
    ASSERT_TRUE(processUntil([&] { return tile()->statusText()->text() == "Connected to HMRC"; }));
    EXPECT_EQ(tile()->connectionButton()->text(), "Disconnect");

    tile()->connectionButton()->click();
    ASSERT_TRUE(processUntil([&] { return tile()->statusText()->text() == "Not connected"; }));
    EXPECT_EQ(tile()->connectionButton()->text(), "Connect to HMRC");
    EXPECT_FALSE(tile()->connectionButton()->isBusy());
    // All three entries must be gone, not just the access token.
    for (const QLatin1String key : {HmrcOAuthService::kAccessTokenKey, HmrcOAuthService::kRefreshTokenKey,
             HmrcOAuthService::kTokenExpiryKey})
        EXPECT_EQ(await(secrets->read(key)), std::nullopt) << key.data();
}

} // namespace
