#include "providers/area_registry.h"
#include "providers/area_repositories.h"
#include "registry/application_areas.h"
#include "repositories/firestore_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

// Every query the repositories of the application's areas report runs against the
// project's own index definitions (firestore.indexes.json) on the fake database, which
// refuses a query that needs an index the file lacks: a missing index shows here and
// not in the shop.
TEST(RepositoryQueries, TheProjectsIndexesServeEveryQueryTheRepositoriesMake)
{
    QTemporaryDir dir;
    const auto fake = makeFakeFirestore(dir.path());
    const auto store = std::make_shared<platform::FirestoreRestStore>(
        fastOptions(fake->baseUrl()), testNetwork(), signedOut());
    const auto repositories = applicationLogic()->repositories().buildEach(store, u"s1"_s);
    ASSERT_FALSE(repositories.empty());
    for (const auto& repository : repositories) {
        for (const RepositoryQuery& query : repository->queries()) {
            SCOPED_TRACE(query.name.toStdString());
            EXPECT_TRUE(query.query.collection().startsWith(u"stores/s1/"_s)) << "a query outside its store";
            EXPECT_NO_THROW(await(store->get(query.query)));
        }
    }
}
