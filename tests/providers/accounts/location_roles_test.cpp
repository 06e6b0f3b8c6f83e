#include "support/core/signed_in_store.h"

#include "providers/config_push_hook.h"
#include "providers/accounts/location_roles_provider.h"
#include "support/core/recording_push_hook.h"
#include "utils/ordered_json.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

class LocationRoles : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        start({state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook)});
    }
    LocationRolesNotifier& roles() { return container->notifier(locationRolesProvider); }
    QStringList storedRoleOrder()
    {
        const auto text = prefs->getString(LocationRolesNotifier::kPreferenceKey).value_or(QString()).toUtf8();
        QStringList ids;
        for (const auto& [key, value] : parseOrderedObject(text).value_or(OrderedMembers{})) {
            if (key == "roles")
                for (const auto& [id, role] : parseOrderedObject(value).value_or(OrderedMembers{}))
                    ids.append(id);
        }
        return ids;
    }

    std::shared_ptr<test::RecordingPushHook> hook = std::make_shared<test::RecordingPushHook>();
};

TEST_F(LocationRoles, ChangesKeepTheirOrderInThePreferenceAndAreShared)
{
    roles().setRole("gid://L/9", LocationRole::warehouse);
    roles().setRole("gid://L/1", LocationRole::shop);
    roles().setRole("gid://L/5", LocationRole::shop);
    roles().setDefault(LocationRole::shop, "gid://L/5"); // straight after: sees the record made just before
    roles().setRole("gid://L/9", LocationRole::bar); // a changed role keeps its place
    EXPECT_EQ(roles().state().defaultShopId(), "gid://L/5");
    EXPECT_EQ(storedRoleOrder(), (QStringList{"gid://L/9", "gid://L/1", "gid://L/5"}));
    ASSERT_EQ(hook->locationRoles.size(), 5);
    EXPECT_EQ(hook->locationRoles.last(), roles().state().toMap());

    roles().setRole("gid://L/5", std::nullopt);
    EXPECT_FALSE(roles().state().defaultEntry(LocationRole::shop).has_value()) << "its default goes with it";
    EXPECT_EQ(roles().state().defaultShopId(), "gid://L/1");

    // Another start reads the same record in the same order.
    const LocationRoleConfig before = roles().state();
    container->invalidate(locationRolesProvider);
    EXPECT_EQ(container->read(locationRolesProvider), before);
    EXPECT_EQ(container->read(locationRolesProvider).locationsForRole(LocationRole::shop), QStringList{"gid://L/1"});
}

TEST_F(LocationRoles, MigrationFromTheOlderShopAndBarSettings)
{
    const struct {
        const char* name;
        std::optional<QString> shop;
        std::optional<QString> bar;
        QList<QPair<QString, LocationRole>> roles;
    } cases[] = {
        {"both", "gid://L/1", "gid://L/2", {{"gid://L/1", LocationRole::shop}, {"gid://L/2", LocationRole::bar}}},
        {"the same id in both is the shop only", "gid://L/1", "gid://L/1", {{"gid://L/1", LocationRole::shop}}},
        {"bar only", std::nullopt, "gid://L/2", {{"gid://L/2", LocationRole::bar}}},
        {"neither", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs->remove(LocationRolesNotifier::kPreferenceKey);
        for (const auto& [key, value] : {std::pair{"shop_location_id", c.shop}, std::pair{"bar_location_id", c.bar}}) {
            if (value)
                prefs->setString(key, *value);
            else
                prefs->remove(key);
        }
        container.reset();
        start({state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook)});
        roles().migrateIfNeeded();
        const LocationRoleConfig migrated = roles().state();
        EXPECT_EQ(migrated.roles, c.roles);
        EXPECT_TRUE(migrated.migratedFromLegacy);
        for (const auto& [id, role] : c.roles)
            EXPECT_EQ(migrated.defaultForRole(role), id);

        // It never runs again, even when the older settings change.
        prefs->setString("shop_location_id", "gid://L/77");
        container.reset();
        start({state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook)});
        roles().migrateIfNeeded();
        EXPECT_EQ(roles().state(), migrated);
    }
}

TEST_F(LocationRoles, MigrationLeavesAConfigurationThatAlreadyHasRoles)
{
    prefs->setString("shop_location_id", "gid://L/1");
    roles().setRole("gid://L/3", LocationRole::warehouse);
    const qsizetype pushes = hook->locationRoles.size();
    roles().migrateIfNeeded();
    EXPECT_EQ(roles().state().roles, (QList<QPair<QString, LocationRole>>{{"gid://L/3", LocationRole::warehouse}}));
    EXPECT_FALSE(roles().state().migratedFromLegacy);
    EXPECT_EQ(hook->locationRoles.size(), pushes);
}

} // namespace
