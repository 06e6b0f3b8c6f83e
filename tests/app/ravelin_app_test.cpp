/*
 * Runs the application root as a whole: a provider container over a document store, boxes and a
 * preferences file in a temporary folder, with a main window and the root built on top. Each test
 * drives it through the notifiers, the preferences or the window, then checks provider state, the
 * router's location or the crash log, turning the event loop where the outcome arrives late. The
 * clock is overridden, so "today" and idle time come from the fixture and not from the machine.
 * The container has to exist before the window and root are started on it, and a test that
 * restarts within its body tears them down in the reverse order.
 */
#include "app/main_window.h"
#include "app/platform_services.h"
#include "app/ravelin_app.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/background_failures.h"
#include "providers/device_providers.h"
#include "providers/membership_repository_provider.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "services/shell/till_idle_controller.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// A secure store that answers its reads late, as a keyring over the session bus may.
class LateSecureStore : public platform::SecureStore {
public:
    LateSecureStore(std::shared_ptr<platform::SecureStore> kept, std::chrono::milliseconds delay)
        : kept_(std::move(kept)), delay_(delay)
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The wait suspends this coroutine only, so the event loop keeps turning while a read is
        // pending; a blocking sleep would stop the UI thread instead. The key is a by-value
        // parameter and so outlives the suspension.
        co_await QCoro::sleepFor(delay_);
        co_return co_await kept_->read(std::move(key));
    }
    // Writes and removals go straight to the kept store, so only reads are late.
    QCoro::Task<> write(QString key, QString value) override { return kept_->write(std::move(key), std::move(value)); }
    QCoro::Task<> remove(QString key) override { return kept_->remove(std::move(key)); }

private:
    std::shared_ptr<platform::SecureStore> kept_;
    std::chrono::milliseconds delay_;
};

// Members are destroyed in reverse order of declaration: the root goes before the window and
// container it was built from, and the temporary folder goes last, after the boxes and preferences
// that have files in it.
struct RootFixture : ::testing::Test {
    QTemporaryDir dir;
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<platform::SecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<app::MainWindow> window;
    std::unique_ptr<app::RavelinApp> root;

    // The boxes are opened once per test and handed to each container made in it, so a second
    // container finds what the first one stored.
    void SetUp() override
    {
        platform::CrashLog::init();
        boxes.init(dir.path());
        for (const QStringView name : platform::kStartupBoxes)
            await(boxes.open(name.toString()));
    }
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));

    void start()
    {
        makeContainer();
        startRoot();
    }
    // Kept apart from startRoot() so that a test can prepare providers before a root exists to
    // react to them.
    void makeContainer()
    {
        // An online store named in the settings is looked for on a closed port.
        platform::DeploymentSettings deployment;
        deployment.shopifyBaseUrl = QStringLiteral("http://127.0.0.1:1");
        auto overrides = app::platformOverrides(
            {deployment, &boxes, prefs, secrets, {dir.filePath("store.sqlite"), dir.filePath("files")}});
        // The lambda captures the fixture and not a value, so moving the time forward is seen at
        // once through a container already made.
        overrides.push_back(state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [this] { return now; }));
        overrides.push_back(state::overrideWithValue(areaRegistryProvider, applicationAreas()));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    void startRoot()
    {
        window = std::make_unique<app::MainWindow>();
        root = std::make_unique<app::RavelinApp>(*container, *window, app::RavelinApp::Options{200});
    }
    platform::DocumentStore& store() { return *container->read(documentStoreProvider); }
    platform::AuthService& auth() { return *container->read(authServiceProvider); }
    AuthStatus status() { return container->read(authNotifierProvider); }

    // An account linked to the store "s1", whose shared configuration names the shop.
    void signInLinkedAccount()
    {
        // Lets the first status settle, so that the registration and refresh below do not run into
        // it.
        processUntil([&] { return status() != AuthStatus::loading; });
        const auto user = await(auth().registerAccount("ann@example.com", "secret-password"));
        // The membership is keyed by the new account's uid, so the account comes first; it and the
        // configuration are written before the refresh, which then finds both.
        await(container->read(membershipRepositoryProvider)
                  ->save(user.uid, {QString("s1"), StoreMembership::kAdmin, "ann@example.com"}));
        // This repository gets a null store because it is asked for the document's path only; the
        // write goes through store().
        await(store().set(FirestoreStoreConfigRepository(nullptr, "s1").path(), {{"businessName", "The Still Room"}}));
        container->notifier(authNotifierProvider).refresh();
        // A failed ASSERT in a helper returns from the helper alone, so the calling test carries
        // on with its own checks.
        ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::loggedIn; }));
    }
};

// The location is checked right after the start, while the sign-in status is still unsettled. The
// two effects of the sign-in may come in either order, so each is waited for separately.
TEST_F(RootFixture, AFirstSignInPullsTheSharedConfigurationAndStartsTheLiveSync)
{
    start();
    EXPECT_EQ(root->router().location(), "/loading");
    signInLinkedAccount();
    EXPECT_TRUE(processUntil([&] { return prefs->getString("branding_shop_name") == "The Still Room"; }));
    EXPECT_TRUE(processUntil([&] { return container->read(storeCloudConfigNotifierProvider)->isListening(); }));
    EXPECT_EQ(root->router().location(), "/");
}

TEST_F(RootFixture, SignOutClearsTheStaffUserAndStopsTheSync)
{
    start();
    signInLinkedAccount();
    // The sync must be running before the sign-out; otherwise the check that it has stopped would
    // pass without proving anything.
    processUntil([&] { return container->read(storeCloudConfigNotifierProvider)->isListening(); });
    // A staff user is selected by hand, so that the check after the sign-out can tell a cleared
    // user from one that was never set.
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u1", .name = "Ann"});
    await(container->notifier(authNotifierProvider).signOut());
    ASSERT_TRUE(processUntil([&] { return status() == AuthStatus::loggedOut; }));
    EXPECT_FALSE(container->read(currentAppUserProvider).has_value());
    EXPECT_FALSE(container->read(storeCloudConfigNotifierProvider)->isListening());
    EXPECT_EQ(root->router().location(), "/login");
}

TEST_F(RootFixture, TheCatalogueIsDownloadedAfterSignInOnlyWhenNotCachedToday)
{
    for (const bool cachedToday : {true, false}) {
        SCOPED_TRACE(cachedToday ? "cached today" : "cached yesterday");
        // Each round begins with an empty folder and new preferences, because both rounds register
        // the same account.
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        root.reset();
        window.reset();
        container.reset();
        prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
        prefs->setString("shopify_store_url", "");
        start();
        // Today as the root's clock has it, not the machine's.
        container->notifier(productsCachedAtProvider).set(cachedToday ? now : now.addDays(-1));
        // The first load of the products is allowed to finish, so the listener below counts only
        // loads that follow the sign-in.
        processUntil([&] { return !container->read(productsProvider).isLoading(); });
        int loadingsSeen = 0;
        auto sub = container->listen(productsProvider, [&](const auto&, const state::AsyncValue<Catalogue>& v) {
            loadingsSeen += v.isLoading() ? 1 : 0;
        });
        signInLinkedAccount();
        processFor(500);
        // With the cache stamped 15 December, the fixture's today, the count must stay 0; stamped
        // 14 December it must be above 0. The absence of a load cannot be waited for, hence the
        // fixed half second before this check.
        EXPECT_EQ(loadingsSeen > 0, !cachedToday);
    }
}

TEST_F(RootFixture, NoDownloadWhenSignedOutBeforeTheDelayEnds)
{
    prefs->setString("shopify_store_url", "");
    start();
    processUntil([&] { return !container->read(productsProvider).isLoading(); });
    int loadingsSeen = 0;
    auto sub = container->listen(productsProvider, [&](const auto&, const state::AsyncValue<Catalogue>& v) {
        loadingsSeen += v.isLoading() ? 1 : 0;
    });
    signInLinkedAccount();
    // The sign-out follows the sign-in at once, while a download set off by it would still be
    // pending.
    await(container->notifier(authNotifierProvider).signOut());
    processFor(500);
    EXPECT_EQ(loadingsSeen, 0);
}

// Holds a box's lock from another thread, as a long read of the box does, until
// released, or for ten seconds at most, so that a thread waiting on it shows as a
// failure rather than a hang. The box must hold an entry.
class BoxHeld {
public:
    // Returns once the thread is inside the walk over the box and so holds its lock. With an empty
    // box the callback would never run and this would wait for ever.
    explicit BoxHeld(platform::Box box)
        : thread_([this, box] {
              box.forEachBytes(QString(), [this](QUtf8StringView, std::optional<QByteArrayView>) {
                  // The walk calls back for each entry, but only the first call waits: exchange()
                  // gives true from the second on, so several entries do not multiply the hold.
                  if (inside_.exchange(true))
                      return;
                  entered_.release();
                  release_.tryAcquire(1, 10000);
              });
              // Set once the walk has returned, whether through release() or the ten-second limit,
              // so a true value means that the lock is gone.
              released_ = true;
          })
    {
        entered_.acquire();
    }
    // Releasing again after a test has already done so only leaves a permit that nobody takes;
    // without it the join could last until the limit.
    ~BoxHeld()
    {
        release();
        thread_.join();
    }
    void release() { release_.release(); }
    bool released() const { return released_; }

private:
    QSemaphore entered_;
    QSemaphore release_;
    std::atomic<bool> inside_ = false;
    std::atomic<bool> released_ = false;
    // Declared last because the thread starts in the initialiser list and uses the semaphores and
    // flags at once, so they must be constructed before it.
    std::thread thread_;
};

TEST_F(RootFixture, TheFirstFrameDoesNotWaitForTheCachedCatalogueWhichArrivesAfterIt)
{
    // A signed-in till, connected to its store, whose catalogue was cached today, so
    // nothing downloads it.
    now = QDateTime::currentDateTime();
    start();
    signInLinkedAccount();
    prefs->setString("shopify_store_url", "the-still-room.myshopify.com");
    await(secrets->write("shopify_access_token", "shpat_still_room"));
    ShopifyProduct gin;
    gin.id = "gid://shopify/Product/1";
    gin.title = "Kestrel Gin";
    gin.suppliers = "Ward Wines";
    ShopifyProduct negroni;
    negroni.id = "gid://shopify/Product/2";
    negroni.title = "House Negroni";
    negroni.tags = {"Bar"};
    await(container->read(catalogueCacheProvider)->write({makeProductRecord(gin), makeProductRecord(negroni)}));
    // The first run ends here, but its boxes, preferences, secrets and store file stay, so the
    // next container starts as a till that is already signed in.
    root.reset();
    window.reset();
    container.reset();
    // The connection loads only after the cached catalogue has arrived.
    secrets = std::make_shared<LateSecureStore>(secrets, std::chrono::milliseconds(1500));

    // Once the cache is made, its box cannot be read until the window is up, as while
    // a long catalogue is read: whatever waits for the box on the UI thread holds the
    // first frame back.
    makeContainer();
    container->read(catalogueCacheProvider);
    BoxHeld held(boxes.box("products_cache"));
    startRoot();
    // Attached before show(), so that the first frame cannot be missed.
    QSignalSpy frames(window.get(), &app::MainWindow::firstFrameShown);
    window->show();
    // Eight seconds is less than the ten for which the box can be held. A frame that came only
    // because the hold ran out is caught by the check of released() below.
    ASSERT_TRUE(processUntil([&] { return frames.count() > 0 && status() == AuthStatus::loggedIn; }, 8000));
    // When the cache was written is known meanwhile: the sign-in reads it to decide
    // on a download.
    EXPECT_EQ(container->read(productsCachedAtProvider)->date(), QDate::currentDate());
    EXPECT_FALSE(held.released());
    EXPECT_TRUE(container->read(productsProvider).isLoading());

    held.release();
    ASSERT_TRUE(processUntil([&] { return container->read(productsProvider).isData(); }));
    const Catalogue shown = *container->read(productsProvider).valueOrNull();
    // Two records were cached and one comes back: the negroni, tagged "Bar", is not among the
    // products.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->title, "Kestrel Gin");
    // The root's products listener took the list that arrived, for the store the
    // connection names once it has loaded: the sync never ran without a store.
    EXPECT_TRUE(processUntil([&] {
        const QList<Supplier> suppliers = container->read(suppliersProvider);
        return std::any_of(suppliers.begin(), suppliers.end(), [](const Supplier& s) { return s.name == "Ward Wines"; });
    }));
    // Gives a sync that ran without a store time to log its error before the log is read.
    processFor(200);
    const std::optional<QString> log = platform::CrashLog::readOrNull();
    ASSERT_TRUE(log.has_value());
    EXPECT_FALSE(log->contains(FirestoreRepository::kNoStoreError)) << log->toStdString();
}

TEST_F(RootFixture, AWriteThatFailsAfterItsActionIsShownOverTheWindow)
{
    start();
    window->show();
    const QString failure = QStringLiteral("The spot-check settings could not be saved: the store refused");
    for (int time = 1; time <= 2; ++time) {
        container->notifier(backgroundFailuresProvider).report(failure);
        QStringList shown;
        // No event loop turn lies between the report and this search, so the message must be up
        // when report() returns. The count is 1 after the first report and 2 after the second.
        for (const QLabel* label : window->findChildren<QLabel*>(QStringLiteral("transientMessage")))
            shown.append(label->text());
        EXPECT_EQ(shown.count(failure), time) << "the same failure again is shown again";
    }
}

TEST_F(RootFixture, PointerInteractionKeepsTheTillAwakeAndKeyPressesDoNot)
{
    start();
    window->show();
    const auto idle = container->read(tillIdleProvider);
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "pointer" : "keys");
        container->notifier(currentAppUserProvider).select(AppUser{.id = "u1", .name = "Ann"});
        idle->arm();
        // With a click after 590 seconds, only the 20 that follow count as idle and the staff user
        // stays. With a key press all 610 seconds since arm() count, and the tick clears the user.
        now = now.addSecs(590);
        if (pointer)
            QTest::mouseClick(window->centralWidget(), Qt::LeftButton);
        else
            QTest::keyClick(window->centralWidget(), Qt::Key_A);
        now = now.addSecs(20);
        // Called directly, since moving the fixture's clock does not make a real timer fire.
        idle->onTick();
        EXPECT_EQ(container->read(currentAppUserProvider).has_value(), pointer);
        idle->disarm();
    }
}

} // namespace
