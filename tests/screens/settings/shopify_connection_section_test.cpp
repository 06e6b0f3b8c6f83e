/*
 * Clicks and types through the three ways the section can touch a connection: testing a token,
 * signing in through the browser and saving a typed token. After each it reads the banner, the
 * fields, the preferences and the secret store to see what changed and what had to stay. Every
 * test starts with open(), which overrides the transport and the sign-in options, signs the device
 * in and then builds the section. Results arrive on the event loop, so a test waits for a button
 * or a status to settle before it reads stored values.
 */
#include "fakes/fake_shopify_store.h"
#include "providers/config_provider.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "screens/settings/connection_views.h"
#include "screens/settings/shopify_connection_section.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using settings::AuthProgressPanel;
using StepState = AuthProgressPanel::StepState;

namespace {

const QString kClientSecret = QStringLiteral("shpss_app_secret");

// The connection section of a signed-in device, reaching a fake online store on
// loopback; the browser is played by the test, which approves the app unless told not
// to.
class ShopifyConnectionSectionTest : public SignedInStore {
protected:
    // The section comes last, because it is built from the container of a device that is already
    // signed in. The options are copied into the overrides by start(), so the callback has to be
    // set before that call.
    void open()
    {
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        OAuthOptions oauth;
        // By socket convention, port 0 leaves the choice of a free port to the system, so the test
        // depends on no fixed port.
        oauth.port = 0;
        // A sign-in that nobody approves ends only when this wait runs out, so it is kept far
        // below the 10 seconds connectFinished() allows. The failure banner still speaks of 30
        // seconds.
        oauth.wait = std::chrono::milliseconds(400);
        oauth.storeBaseUrl = shop.baseUrl();
        oauth.openBrowser = [this](const QUrl& authorize) {
            // A snapshot is needed here because the panel moves on, and is hidden after a failure,
            // before the test can look at it. The section exists by now: the browser opens only
            // after a click on it.
            panelOnOpening = states();
            // The flag is read when the browser opens, not when open() runs. The request is only
            // started here and proceeds once control is back in the event loop; its reply belongs
            // to the browser object and goes with it.
            if (approve)
                browser.get(QNetworkRequest(shop.approve(authorize, kClientSecret)))->setParent(&browser);
            return true;
        };
        start({state::overrideWithValue(shopifyTransportProvider, transport),
            state::overrideWithValue(shopifyOAuthOptionsProvider, oauth)});
        signIn();
        reopen();
    }

    // Stands for leaving the screen and coming back: a new section is built on the same container,
    // then the assignment destroys the old one. Whatever the new one shows must therefore come
    // from what was stored.
    void reopen()
    {
        section = std::make_unique<settings::ShopifyConnectionSection>(*container);
        section->resize(1280, 800);
        section->show();
        processFor(30);
    }

    // The section was built on the container, so it is destroyed before the base class takes its
    // own state down.
    void TearDown() override
    {
        section.reset();
        SignedInStore::TearDown();
    }

    // Reads the panel's four steps by index, in order. A change in the number of steps means
    // changing this bound and the lists the tests compare with.
    QList<StepState> states() const
    {
        QList<StepState> all;
        for (int i = 0; i < 4; ++i)
            all << section->progressPanel()->stateOf(i);
        return all;
    }

    void fill(const QString& url, const QString& id, const QString& secret)
    {
        section->storeUrl()->setText(url);
        section->clientId()->setText(id);
        section->clientSecret()->setText(secret);
    }

    // A hidden banner reads as an empty string even if it still holds an old message, so comparing
    // with "" means that nothing is shown.
    QString banner() const { return section->statusBanner()->isVisible() ? section->statusBanner()->message() : QString(); }

    // The connect button is disabled while a sign-in runs, so its return to enabled marks the end,
    // good or bad. Call this only after the click; before it the button is enabled and the wait
    // would return at once.
    bool connectFinished()
    {
        return processUntil([&] { return section->connectButton()->isEnabled(); }, 10000);
    }

    // A key that was never written reads as nullopt, which is how a test shows that nothing was
    // stored.
    std::optional<QString> secret(const QString& key) { return await(secrets->read(key)); }

    fakes::FakeShopifyStore shop;
    QNetworkAccessManager browser;
    bool approve = true;
    QList<StepState> panelOnOpening;
    std::unique_ptr<settings::ShopifyConnectionSection> section;
};

TEST_F(ShopifyConnectionSectionTest, TestingATokenReportsTheStoresAnswerAndStoresNothing)
{
    open();
    // The token field and its buttons sit in a section that starts closed, so it has to be opened
    // before they can be clicked.
    QTest::mouseClick(section->manualToggle(), Qt::LeftButton);
    ASSERT_TRUE(section->testButton()->isVisible());
    const struct {
        const char* name;
        QString url;
        QString token;
        QString banner;
        bool success;
        bool reachesTheStore;
    } cases[] = {
        {"a good token", " " + shop.domain() + " ", shop.accessToken(), "Connected to \"Kestrel Spirits\"", true, true},
        {"a wrong token", shop.domain(), "shpat_wrong", "Unauthorised. Check your API access token.", false, true},
        {"another host", "kestrel.example.com", shop.accessToken(),
            "Connection failed: The store address \"kestrel.example.com\" is not a shop's own <name>.myshopify.com "
            "address",
            false, false},
        {"a blank token", shop.domain(), "   ", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one section. Without this the banner of the case before would still be
        // showing when the blank token, which must produce none, is checked.
        section->statusBanner()->hide();
        // The fake store keeps every request it received, so only growth during this case counts.
        // Another host and a blank token must be turned down before any request goes out.
        const qsizetype before = shop.received().size();
        section->storeUrl()->setText(c.url);
        section->accessToken()->setText(c.token);
        QTest::mouseClick(section->testButton(), Qt::LeftButton);
        ASSERT_TRUE(processUntil([&] { return !section->testButton()->isBusy(); }));
        EXPECT_EVENTUALLY_EQ(banner(), c.banner);
        // With no banner expected there is no outcome to compare, and the hidden banner may still
        // carry the flag of an earlier case.
        if (!c.banner.isEmpty()) {
            EXPECT_EQ(section->statusBanner()->isSuccess(), c.success);
        }
        EXPECT_EQ(shop.received().size() > before, c.reachesTheStore);
    }
    // These are the values the device had before the first case; even the good token, tested with
    // success, must not replace them.
    EXPECT_EQ(prefs->getString("shopify_store_url"), "kestrel.myshopify.com");
    EXPECT_EQ(secret("shopify_access_token"), "shpat_test");
}

TEST_F(ShopifyConnectionSectionTest, ASavedConnectionTestedGoodBringsTheCatalogueAFailedDownloadLacks)
{
    // One product is enough to recognise the finished download by its count of 1.
    shop.addProduct("Kestrel Gin");
    await(boxes.open("products_cache"));
    open();
    prefs->setString("shopify_store_url", shop.domain());
    await(secrets->write("shopify_access_token", shop.accessToken()));
    // The provider may already hold the configuration read at sign-in. Invalidating it makes it
    // read the address and token just written, and the wait ensures they are in effect before the
    // first click.
    container->invalidate(configProvider);
    ASSERT_TRUE(processUntil([&] { return container->read(configProvider).isData(); }));
    CatalogueDownloadNotifier& status = container->notifier(catalogueDownloadProvider);
    // Puts the status into the failed phase by hand: a run is begun, and what begin() returns is
    // handed to fail() so that the failure belongs to that run.
    status.fail(status.begin(), CatalogueDownloadStatus::kFailedPrefix + "Unauthorised.");
    QTest::mouseClick(section->manualToggle(), Qt::LeftButton);

    // Good, but not what is saved: the saved connection would fail again.
    section->storeUrl()->setText(shop.domain());
    section->accessToken()->setText("shpat_another_good_one");
    // The shop now takes the typed token while the secret store still holds the earlier one, so a
    // good test says nothing about the saved connection.
    shop.setAccessToken("shpat_another_good_one");
    QTest::mouseClick(section->testButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return !section->testButton()->isBusy(); }));
    EXPECT_EVENTUALLY_EQ(status.state().phase, CatalogueDownloadStatus::Phase::failed);

    // Shop, field and secret store now agree on one token, so this good test does vouch for the
    // saved connection and has to start the download again.
    shop.setAccessToken(*secret("shopify_access_token"));
    section->accessToken()->setText(*secret("shopify_access_token"));
    QTest::mouseClick(section->testButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return status.state().phase == CatalogueDownloadStatus::Phase::done; }, 30'000));
    EXPECT_EQ(status.state().products, 1);
}

TEST_F(ShopifyConnectionSectionTest, ConnectingNeedsAllThreeFieldsAndStoresNothingWithoutThem)
{
    open();
    // A secret of blanks counts as missing, although the other two fields are filled. The refusal
    // comes before the client ID is stored and before the shop is contacted.
    fill(shop.domain(), "client-id", "   ");
    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    EXPECT_EVENTUALLY_EQ(banner(), "Enter the Store URL, Client ID and Client Secret first.");
    EXPECT_FALSE(section->statusBanner()->isSuccess());
    EXPECT_FALSE(section->progressPanel()->isVisible());
    EXPECT_EQ(secret("shopify_oauth_client_id"), std::nullopt);
    EXPECT_TRUE(shop.received().isEmpty());
}

TEST_F(ShopifyConnectionSectionTest, AFailedSignInKeepsTheAppCredentialsAndTheConnection)
{
    approve = false;
    open();
    // Kept for comparison afterwards: a failed sign-in must leave the token field as it was.
    const QString typedToken = section->accessToken()->text();
    fill(shop.domain(), " client-id ", kClientSecret);
    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    // Checked straight after the click with no waiting, so the button must be disabled and the
    // panel shown within the click itself.
    EXPECT_FALSE(section->connectButton()->isEnabled());
    EXPECT_TRUE(section->progressPanel()->isVisible());
    ASSERT_TRUE(connectFinished());

    EXPECT_EQ(banner(), "Authentication failed: No response from Shopify within 30 seconds");
    EXPECT_FALSE(section->progressPanel()->isVisible());
    // The credentials are stored, trimmed of the blanks typed around them, even though the sign-in
    // failed. The access token in use stays as it was.
    EXPECT_EQ(secret("shopify_oauth_client_id"), "client-id");
    EXPECT_EQ(secret("shopify_oauth_client_secret"), kClientSecret);
    EXPECT_EQ(secret("shopify_access_token"), "shpat_test");
    EXPECT_EQ(section->accessToken()->text(), typedToken);

    // Offered again when the screen next opens.
    reopen();
    // The stored credentials reach the fields some time after the section is built, so the test
    // waits for the client ID to appear.
    ASSERT_TRUE(processUntil([&] { return !section->clientId()->text().isEmpty(); }));
    EXPECT_EQ(section->clientId()->text(), "client-id");
    EXPECT_EQ(section->clientSecret()->text(), kClientSecret);
}

TEST_F(ShopifyConnectionSectionTest, ASignInPutsTheTokenIntoTheClosedManualSectionAndSavesTheConnection)
{
    open();
    // The address is reduced to its bare domain before it is saved: scheme, closing slash and
    // outer blanks all go. The secret is trimmed as well.
    fill("  https://" + shop.domain() + "/ ", "client-id", " " + kClientSecret + " ");
    EXPECT_EQ(states(), QList<StepState>(4, StepState::Waiting));
    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(connectFinished());

    EXPECT_EQ(banner(), "Connected successfully! Token saved.");
    EXPECT_TRUE(section->statusBanner()->isSuccess());
    // The token field is filled although its section stays closed, so a user who opens it later
    // finds the new token there.
    EXPECT_FALSE(section->manualSection()->isVisible());
    EXPECT_EQ(section->accessToken()->text(), shop.accessToken());
    EXPECT_EQ(secret("shopify_access_token"), shop.accessToken());
    EXPECT_EQ(prefs->getString("shopify_store_url"), shop.domain());
    EXPECT_EQ(secret("shopify_oauth_client_secret"), kClientSecret);
    // The browser opens once the first two steps are reported.
    EXPECT_EQ(panelOnOpening, (QList<StepState>{StepState::Done, StepState::Current, StepState::Waiting,
                                  StepState::Waiting}));
    // The app's secret never lands in the shop's shared configuration.
    const QVariantMap shared = await(store->get("stores/" + kStoreId + "/_config/main")).data;
    EXPECT_FALSE(shared.contains("oauthClientSecret"));
}

TEST_F(ShopifyConnectionSectionTest, SavingATypedTokenChecksBothFieldsFirst)
{
    open();
    QTest::mouseClick(section->manualToggle(), Qt::LeftButton);
    const struct {
        const char* name;
        QString url;
        QString token;
        QString urlError;
        QString tokenError;
    } refused[] = {
        {"both blank", "  ", " ", "Required", "Required"},
        {"no store in the address", "...", "shpat_new", "Enter a valid store URL", ""},
        {"no dot in the address", "kestrel", "shpat_new", "Enter a valid store URL", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        section->storeUrl()->setText(c.url);
        section->accessToken()->setText(c.token);
        QTest::mouseClick(section->saveButton(), Qt::LeftButton);
        EXPECT_EVENTUALLY_EQ(section->storeUrl()->error(), c.urlError);
        EXPECT_EQ(section->accessToken()->error(), c.tokenError);
        EXPECT_EQ(prefs->getString("shopify_store_url"), "kestrel.myshopify.com");
        EXPECT_EQ(secret("shopify_access_token"), "shpat_test");
    }

    // Blanks around both values are dropped and the host is put in lower case, so "
    // Kestrel-New.myshopify.com " is saved as "kestrel-new.myshopify.com".
    section->storeUrl()->setText(" Kestrel-New.myshopify.com ");
    section->accessToken()->setText(" shpat_new ");
    QTest::mouseClick(section->saveButton(), Qt::LeftButton);
    // The token is read as soon as the new address appears, so it has to be stored by then too.
    ASSERT_TRUE(processUntil([&] { return prefs->getString("shopify_store_url") == "kestrel-new.myshopify.com"; }));
    EXPECT_EQ(secret("shopify_access_token"), "shpat_new");
    EXPECT_TRUE(section->storeUrl()->error().isEmpty());
}

} // namespace
