/*
 * Runs one scenario over a registry that holds the application's areas plus the probe area. The
 * route checks need no device; the setting then travels from one signed-in device to the shared
 * document and on to a second device, and the last block checks the repository listing and the
 * full sync. The blocks share the registry and the two devices.
 */
#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "navigation/routes.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/area_repositories.h"
#include "providers/full_data_sync.h"
#include "providers/probe/probe_area.h"
#include "providers/store_cloud_config_fixture.h"
#include "registry/application_areas.h"
#include "screens/shell/navigation_labels.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// The application with the cellar-door area added through its one entry: its screen is
// routed, listed and gated, its setting stored, pushed and pulled, its collection in the
// index check and its list in the full data sync.
TEST_F(TwoDevices, AnAreaOfItsOwnFilesIsRoutedListedGatedMirroredCheckedAndSynced)
{
    auto registry = std::make_shared<AreaRegistry>();
    registerAllAreas(*registry);
    registerCellarDoorArea(*registry);
    // Set before the devices are signed in, so that they are made with the extended registry.
    areas = registry;
    const navigation::RouteTable& routes = registry->routes();

    {
        SCOPED_TRACE("routed, listed in its group after POS, gated by its key");
        const auto match = navigation::matchRoute(routes, kCellarDoorPath);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->route->title, "Cellar Door");
        const QStringList withKey
            = childLabels(shell::navigationInEffect(routes, false, {}, {"pos", kCellarDoorKey}), "Operations");
        EXPECT_EQ(withKey, (QStringList{"POS", "Cellar Door"}));
        EXPECT_EQ(childLabels(shell::navigationInEffect(routes, false, {}, {"pos"}), "Operations"), QStringList{"POS"});
        // A path below the screen's own needs the same key, so a subpage can't be reached without
        // it.
        EXPECT_EQ(navigation::permissionForPath(routes, kCellarDoorPath + "/visit"), kCellarDoorKey);
        EXPECT_TRUE(navigation::maySee(routes, kCellarDoorPath, {kCellarDoorKey}));
        EXPECT_FALSE(navigation::maySee(routes, kCellarDoorPath, {"pos"}));
    }

    auto c = signedInDevice("till-c");
    auto d = signedInDevice("till-d");
    {
        SCOPED_TRACE("its setting stored on one device, pushed, and pulled by the other");
        // Shows that the second device starts at false, so the true read after the pull must have
        // come from the shared document.
        EXPECT_FALSE(d->settled(cellarDoorOpenProvider));
        c->container->notifier(cellarDoorOpenProvider).set(true);
        // A new Preferences object on the same file reads what was saved, not what the running
        // device holds in memory.
        EXPECT_EQ(platform::Preferences(c->prefs->filePath()).getBool("cellar_door_open"), true);
        // The push has to reach the shared document before the other device pulls, or the pull
        // could find the old value.
        ASSERT_TRUE(documentHolds([](const QVariantMap& doc) { return doc.value("cellarDoorOpen") == true; }));
        await(d->mirror().pull());
        EXPECT_TRUE(d->settled(cellarDoorOpenProvider));
    }
    {
        SCOPED_TRACE("its collection in the index check's listing, its list in the full data sync");
        bool listed = false;
        for (const auto& repository : registry->repositories().buildEach(c->documents, kStoreId)) {
            for (const RepositoryQuery& query : repository->queries())
                listed = listed || query.query.collection() == "stores/" + kStoreId + "/cellar_visits";
        }
        EXPECT_TRUE(listed);
        // Holding the old pointer keeps its object alive, so the rebuilt value can't land on the
        // same address and pass for the old one.
        const auto before = c->container->read(cellarVisitsProvider);
        syncAllFirestoreData(*c->container);
        EXPECT_NE(c->container->read(cellarVisitsProvider), before);
    }
}

} // namespace
