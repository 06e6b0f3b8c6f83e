/*
 * Covers the chunked commits of the repository base class, then how the shop's store id is settled
 * from configuration, sign-in and membership. The first tests need only a local document store.
 * The later ones add preferences, secrets, accounts and a provider container: they configure the
 * shop, start the container, wait for the configuration to load and then change the account or its
 * membership document. The same configured id therefore appears as a fallback through several
 * tests.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/account_store_id.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The using declarations make the base class's collection and commitBatches callable from the
// tests.
class TestRepository : public FirestoreRepository {
public:
    using FirestoreRepository::collection;
    using FirestoreRepository::commitBatches;
    TestRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

// Makes count writes numbered upwards from the given start. Ids are padded to five digits, so
// their text order is their number order, which the check on the last document relies on.
QList<platform::WriteBuilder> setBuilders(const QString& collection, int count, int from = 0)
{
    QList<platform::WriteBuilder> builders;
    for (int i = from; i < from + count; ++i) {
        const QString path = collection + QStringLiteral("/d%1").arg(i, 5, 10, QLatin1Char('0'));
        // Captures the path and number by value, because the builder runs later, inside
        // commitBatches.
        builders.append([path, i](platform::WriteBatch& b) { b.set(path, {{"n", qint64(i)}}); });
    }
    return builders;
}

struct RepositoryFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
};

TEST_F(RepositoryFixture, CommitBatchesCommitsChunksOfFiveHundredInOrder)
{
    // Pairs a number of writes with the collection sizes expected after each commit. No writes
    // means no commit; 501 gives a full chunk and then a single write.
    const struct {
        int builders;
        std::vector<int> sizesSeen;
    } cases[] = {{0, {}}, {500, {500}}, {501, {500, 501}}, {1001, {500, 1000, 1001}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builders);
        // Each case has its own store id, such as s501, so its collection starts empty and no size
        // carries over from the case before.
        TestRepository repository(store, QStringLiteral("s%1").arg(c.builders));
        std::vector<int> sizes;
        bool first = true;
        auto listener = store->listen(
            platform::Query(repository.collection("items")),
            [&](const platform::QuerySnapshot& snapshot) {
                if (!std::exchange(first, false))
                    sizes.push_back(int(snapshot.documents.size()));
            },
            [](const QString&) {});
        // The listener must be live before the commits start, or the first chunk could arrive as
        // the skipped initial snapshot.
        ASSERT_TRUE(processUntil([&] { return !first; }));
        await(repository.commitBatches(setBuilders(repository.collection("items"), c.builders)));
        // Waits for the expected number of deliveries. With no writes expected, the condition
        // holds at once and the wait ends.
        processUntil([&] { return sizes.size() >= c.sizesSeen.size(); }, 2000);
        EXPECT_EQ(sizes, c.sizesSeen);
    }
}

TEST_F(RepositoryFixture, AFailedChunkKeepsEarlierOnesAndStopsBeforeLaterOnes)
{
    TestRepository repository(store, "s1");
    const QString items = repository.collection("items");
    QList<platform::WriteBuilder> builders = setBuilders(items, 500);
    // 499 good writes, d00500 to d00998, leave one place in the second chunk for the write that
    // fails.
    QList<platform::WriteBuilder> second = setBuilders(items, 499, 500);
    // Unlike set, update needs an existing document, so this last write makes the whole second
    // chunk fail.
    second.append([items](platform::WriteBatch& b) { b.update(items + "/missing", {{"n", qint64(1)}}); });
    builders += second;
    // These ten would form the third chunk, which must not be tried after the failure.
    builders += setBuilders(items, 10, 1000);
    EXPECT_THROW(await(repository.commitBatches(builders)), ravelin::Error);
    const platform::QuerySnapshot all = await(store->get(platform::Query(items)));
    // Only the first chunk is left, d00000 to d00499: the 499 good writes beside the failing one
    // are not kept.
    EXPECT_EQ(all.documents.size(), 500);
    EXPECT_EQ(all.documents.last().id, "d00499");
}

TEST_F(RepositoryFixture, AnEmptyStoreIdAddressesThePlaceholderStore)
{
    // The placeholder keeps the path well formed; an empty id put in as it is would leave an empty
    // segment.
    EXPECT_EQ(TestRepository(store, "").collection("suppliers"), "stores/unconfigured-store/suppliers");
    EXPECT_EQ(TestRepository(store, "kestrel_myshopify_com").collection("suppliers"),
        "stores/kestrel_myshopify_com/suppliers");
}

// Adds accounts and a provider container to the local store. Tests call start() themselves, so
// they can prepare settings or pass another document store first.
struct SignedInFixture : RepositoryFixture {
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::shared_ptr<platform::EmbeddedAuthService> auth =
        std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-1");
    // Declared last, so it is destroyed before the services handed to it.
    std::unique_ptr<state::ProviderContainer> container;

    // Without an argument the container uses the fixture's own store; a test passes another to
    // change only where documents are read, while accounts stay in store.sqlite.
    void start(std::shared_ptr<platform::DocumentStore> documents = {})
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, std::shared_ptr<platform::Preferences>(prefs)),
            state::overrideWithValue(secureStoreProvider, std::shared_ptr<platform::SecureStore>(secrets)),
            state::overrideWithValue(documentStoreProvider, documents ? documents : std::shared_ptr<platform::DocumentStore>(store)),
            state::overrideWithValue(authServiceProvider, std::shared_ptr<platform::AuthService>(auth)),
        });
    }
    // The shop's address gives the store id, with underscores for dots: kestrel.myshopify.com
    // becomes kestrel_myshopify_com.
    void configure()
    {
        prefs->setString("shopify_store_url", "kestrel.myshopify.com");
        await(secrets->write("shopify_access_token", "tok"));
    }
    // If the status never settles, this still returns loading after the wait, and the caller's
    // comparison reports it.
    AuthStatus settledStatus()
    {
        processUntil([&] { return container->read(authNotifierProvider) != AuthStatus::loading; });
        return container->read(authNotifierProvider);
    }
};

TEST_F(SignedInFixture, ListenerStoreIdIsEmptyUnlessSignedIn)
{
    configure();
    start();
    processUntil([&] { return !container->read(configProvider).isLoading(); });
    // The configured id is known even while signed out; only the listener's id below depends on
    // the sign-in.
    EXPECT_EQ(container->read(storeIdProvider), "kestrel_myshopify_com");
    EXPECT_EQ(settledStatus(), AuthStatus::loggedOut);
    EXPECT_EQ(container->read(listenerStoreIdProvider), "");

    const auto user = await(auth->registerAccount("ann@example.com", "secret-password"));
    // Registering also signs in, but the account has no membership yet, so the status stops at
    // needsSetup and the listener's id stays empty.
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::needsSetup; }));
    EXPECT_EQ(container->read(listenerStoreIdProvider), "");

    await(FirestoreMembershipRepository(store).save(
        user.uid, {QString("kestrel_myshopify_com"), StoreMembership::kAdmin, "ann@example.com"}));
    // Asks the notifier to check again, now that the membership document exists.
    container->notifier(authNotifierProvider).refresh();
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
    EXPECT_EQ(container->read(listenerStoreIdProvider), "kestrel_myshopify_com");

    await(container->notifier(authNotifierProvider).signOut());
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedOut; }));
    EXPECT_EQ(container->read(listenerStoreIdProvider), "");
}

TEST(ShopDocuments, TheMembershipAndConfigurationPathsAndTheStoreIdsThatNameNoStore)
{
    // No document store is needed here: path() only builds text, so a null store will do below.
    EXPECT_EQ(FirestoreMembershipRepository::path("u1"), "users/u1");
    EXPECT_EQ(FirestoreStoreConfigRepository(nullptr, "kestrel_myshopify_com").path(),
        "stores/kestrel_myshopify_com/_config/main");
    // The configuration repository refuses an empty id instead of using the placeholder store, and
    // refuses one with slashes, which would point the path at another place.
    for (const QString& id : {QString(), QString("other/_config/main/x")}) {
        SCOPED_TRACE(id.toStdString());
        try {
            FirestoreStoreConfigRepository(nullptr, id).path();
            // Reached only when path() did not throw.
            ADD_FAILURE() << "the store id was taken";
        } catch (const Error& e) {
            EXPECT_EQ(QString(e.what()), "The store id \"" + id + "\" cannot name a store.");
        }
    }
}

TEST_F(SignedInFixture, TheAccountsStoreIdFollowsItsMembership)
{
    configure();
    start();
    processUntil([&] { return !container->read(configProvider).isLoading(); });
    EXPECT_EQ(await(accountStoreId(*container)), std::nullopt); // signed out
    // With nobody signed in there is no membership to ask, so the configured id is used.
    EXPECT_EQ(await(resolveAuthoritativeStoreId(*container)), "kestrel_myshopify_com");

    const auto user = await(auth->registerAccount("ann@example.com", "secret-password"));
    const QString account = FirestoreMembershipRepository::path(user.uid);
    // linked is what the account's document says and authoritative is the id finally used. An
    // empty id is reported as linked but still falls back, and the number 42 is not turned into
    // text.
    const struct {
        const char* name;
        QVariantMap document; // empty: no document
        std::optional<QString> linked;
        const char* authoritative;
    } cases[] = {
        {"no document", {}, std::nullopt, "kestrel_myshopify_com"},
        {"a different store", {{"storeId", "other_store"}}, "other_store", "other_store"},
        {"an empty store id", {{"storeId", ""}}, "", "kestrel_myshopify_com"},
        {"no store id", {{"role", "staff"}}, std::nullopt, "kestrel_myshopify_com"},
        {"a store id stored as a number", {{"storeId", qint64(42)}}, std::nullopt, "kestrel_myshopify_com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one account document. set replaces it whole, so the "no store id" case
        // does not inherit the empty id of the case before.
        if (c.document.isEmpty())
            await(store->remove(account));
        else
            await(store->set(account, c.document));
        EXPECT_EQ(await(accountStoreId(*container)), c.linked);
        EXPECT_EQ(await(resolveAuthoritativeStoreId(*container)), c.authoritative);
    }
}

TEST_F(SignedInFixture, TheAuthoritativeStoreIdFallsBackWhenTheStoreCannotBeRead)
{
    configure();
    // A directory under the database's name keeps SQLite from opening a file there, so reads
    // through this store fail.
    QDir().mkpath(dir.filePath("unreadable.sqlite"));
    start(std::make_shared<platform::LocalDocumentStore>(dir.filePath("unreadable.sqlite")));
    processUntil([&] { return !container->read(configProvider).isLoading(); });
    await(auth->registerAccount("ann@example.com", "secret-password"));
    // The failed membership read does not reach the caller as an exception; the configured id is
    // returned.
    EXPECT_EQ(await(resolveAuthoritativeStoreId(*container)), "kestrel_myshopify_com");
}

} // namespace
