/*
 * Registers a small area with one repository and one list, then checks that the shared machinery
 * picks both up. The registry is filled while the fixture is constructed, before the container
 * starts. The repository is then reached through the registry's builder and through the container,
 * and the list through a full data sync.
 */
#include "providers/area_registry.h"
#include "providers/area_repositories.h"
#include "providers/full_data_sync.h"
#include "providers/full_sync_lists.h"
#include "providers/repository_provider.h"
#include "providers/store_fixture.h"
#include "repositories/firestore_repository.h"

using namespace ravelin;

namespace {

// A small area of this test's own: one repository with one query, and one list that a
// full data sync loads again.
class ProbeRepository : public FirestoreRepository {
public:
    ProbeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    QList<RepositoryQuery> queries() const override
    {
        // The path is given relative to the store: for store "s1" the query must run on
        // "stores/s1/probes".
        return {{"probes by day", platform::Query(collection("probes")).orderBy("day")}};
    }
};

const state::Provider<std::shared_ptr<ProbeRepository>> probeRepositoryProvider =
    repositoryProvider<ProbeRepository>("probeRepositoryProvider");

// A fresh value on every build, so a reload shows as a new value.
const state::Provider<std::shared_ptr<const int>> probeListProvider(
    "probeListProvider", [](state::Ref&) { return std::make_shared<const int>(0); });
// Built the same way but never registered, so it shows that the sync reloads registered lists and
// not simply everything.
const state::Provider<std::shared_ptr<const int>> unregisteredListProvider(
    "unregisteredListProvider", [](state::Ref&) { return std::make_shared<const int>(0); });

void registerProbeArea(AreaRegistry& registry)
{
    registry.repositories().add(probeRepositoryProvider);
    registry.fullSync().add(probeListProvider);
}

// Sets the areas in the constructor, so they are in place before the test body calls configure()
// and start().
struct AreaRegistrationTest : test::StoreFixture {
    AreaRegistrationTest()
    {
        auto registry = std::make_shared<AreaRegistry>();
        registerProbeArea(*registry);
        areas = registry;
    }
};

TEST_F(AreaRegistrationTest, AnAreasRepositoryIsInTheIndexCheckAndItsListIsReloadedByTheFullSync)
{
    // The index check builds one of every registered repository and runs what each reports.
    const auto repositories = areas->repositories().buildEach(store, "s1");
    ASSERT_EQ(repositories.size(), 1u);
    EXPECT_EQ(areas->repositories().entries().front().name, "probeRepositoryProvider");
    EXPECT_EQ(repositories.front()->storeId(), "s1");
    const QList<RepositoryQuery> queries = repositories.front()->queries();
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries.front().name, "probes by day");
    EXPECT_EQ(queries.front().query.collection(), "stores/s1/probes");

    configure();
    start();
    EXPECT_EQ(container->read(probeRepositoryProvider)->storeId(), kStoreId);
    EXPECT_EQ(areas->fullSync().names(), QStringList{"probeListProvider"});
    // Holding both old pointers keeps their objects alive, so a rebuilt value cannot reuse the
    // address and look unchanged.
    const auto list = container->read(probeListProvider);
    const auto unregistered = container->read(unregisteredListProvider);
    syncAllFirestoreData(*container);
    EXPECT_NE(container->read(probeListProvider), list);
    EXPECT_EQ(container->read(unregisteredListProvider), unregistered);
}

} // namespace
