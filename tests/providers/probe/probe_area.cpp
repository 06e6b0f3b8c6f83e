/*
 * Defines a small made-up area and enters it in an AreaRegistry through registerCellarDoorArea():
 * a route with its sidebar entry, a setting, a repository and a list for the full sync. The
 * providers defined here are the same objects that the registration hands over, so a test can read
 * them directly and see what the registry's users did to them.
 */
#include "providers/probe/probe_area.h"

#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_repositories.h"
#include "providers/area_settings.h"
#include "providers/full_sync_lists.h"
#include "providers/repository_provider.h"

namespace ravelin::test {

using namespace Qt::Literals::StringLiterals;

namespace {
// Both the provider and the registry are given this row, so they agree on the keys: the first is
// used in the device's preferences, the last in the shared document.
constexpr SettingRowOf<bool> kCellarDoorOpen{
    SettingRow::flag("cellar_door_open"_L1, false, Sharing::Pushed, "cellarDoorOpen")};
}

CellarVisitRepository::CellarVisitRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
    : FirestoreRepository(std::move(store), std::move(storeId))
{
}

QList<RepositoryQuery> CellarVisitRepository::queries() const
{
    return {{u"cellar visits by day"_s, platform::Query(collection(kCollection)).orderBy(u"day"_s)}};
}

const state::NotifierProvider<Setting<bool>> cellarDoorOpenProvider =
    settingProvider<Setting<bool>>("cellarDoorOpenProvider", kCellarDoorOpen);
const state::Provider<std::shared_ptr<CellarVisitRepository>> cellarVisitRepositoryProvider =
    repositoryProvider<CellarVisitRepository>("cellarVisitRepositoryProvider");
// Shared pointers compare by address, so two builds differ although both hold 0.
const state::Provider<std::shared_ptr<const int>> cellarVisitsProvider(
    u"cellarVisitsProvider"_s, [](state::Ref&) { return std::make_shared<const int>(0); });

void registerCellarDoorArea(AreaRegistry& registry)
{
    registry.routes().add({.pattern = kCellarDoorPath,
        .title = u"Cellar Door"_s,
        .icon = u"door_front_outlined"_s,
        .sidebar = navigation::SidebarEntry{u"Operations"_s, u"Cellar Door"_s, u"door_front_outlined"_s,
            u"door_front"_s, 4},
        .permission = kCellarDoorKey});
    registry.settings().add<cellarDoorOpenProvider>(kCellarDoorOpen);
    registry.repositories().add(cellarVisitRepositoryProvider);
    registry.fullSync().add(cellarVisitsProvider);
}

} // namespace ravelin::test
