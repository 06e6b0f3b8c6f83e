/*
 * Gives a test one device ready to sign in: SetUp() makes the parts, start() builds a container
 * whose providers are overridden with them, and signIn() stores the connection and the account
 * before waiting for the logged-in status. The document store and the auth service work on the
 * same store.sqlite in the test's folder. signIn() builds the container itself when there is none,
 * so a test that needs extra overrides calls start() first.
 */
#include "support/core/signed_in_store.h"

#include "platform/crash_log.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "support/wait.h"

namespace ravelin::test {

void SignedInStore::SetUp()
{
    // Every path below lies in this folder, so setup stops here when it could not be created.
    ASSERT_TRUE(dir.isValid());
    platform::CrashLog::init();
    store = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    auth = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-1");
    boxes.init(dir.path());
}

// Runs before any destructor, so the container ends while a derived fixture's own members, which
// extra overrides may point to, still exist.
void SignedInStore::TearDown() { container.reset(); }

void SignedInStore::start(std::vector<state::ProviderOverride> extra)
{
    // The container keeps the last override of a provider, so the extra ones go last.
    std::vector<state::ProviderOverride> overrides{
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher),
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [this] { return now; }),
    };
    std::move(extra.begin(), extra.end(), std::back_inserter(overrides));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
}

void SignedInStore::signIn()
{
    prefs->setString("shopify_store_url", "kestrel.myshopify.com");
    await(secrets->write("shopify_access_token", "shpat_test"));
    uid = await(auth->registerAccount("owner@kestrel.example", "correct horse")).uid;
    // The membership is saved under the uid that registration has just returned, so the account
    // has to come first.
    await(FirestoreMembershipRepository(store).save(uid, {kStoreId, StoreMembership::kAdmin, "owner@kestrel.example"}));
    if (!container)
        start();
    else
        container->invalidate(configProvider); // the connection was stored behind its back
    container->notifier(authNotifierProvider).refresh();
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
}

} // namespace ravelin::test
