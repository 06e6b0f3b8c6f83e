/*
 * Checks the map from locations to roles and the default location chosen per role. Configurations
 * are built by chaining withRole() and withDefault(), which return a new value and leave the one
 * they are called on unchanged. Some tests query the result directly, while others go through
 * toJson() and fromJson(). Lookups use a stored default only while it still fits, then fall back
 * on insertion order, so that order has to survive storage.
 */
#include "models/accounts/location_role_config.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(LocationRoleConfig, RolesKeepInsertionOrderThroughTheStoredText)
{
    const LocationRoleConfig config = LocationRoleConfig{}
                                          .withRole("gid://L/9", LocationRole::bar)
                                          .withRole("gid://L/1", LocationRole::shop)
                                          .withRole("gid://L/5", LocationRole::shop)
                                          .withRole("gid://L/9", LocationRole::warehouse);
    ASSERT_EQ(config.roles.size(), 3);
    EXPECT_EQ(config.roles[0].first, "gid://L/9"); // a changed role keeps its place
    EXPECT_EQ(config.roles[0].second, LocationRole::warehouse);
    const LocationRoleConfig read = LocationRoleConfig::fromJson(config.toJson());
    EXPECT_EQ(read, config);
    // The result follows insertion order, which decides the fallback location when a role has no
    // usable default.
    EXPECT_EQ(read.locationsForRole(LocationRole::shop), (QStringList{"gid://L/1", "gid://L/5"}));
}

TEST(LocationRoleConfig, DefaultForRoleFallsBackToTheFirstLocationWithTheRole)
{
    const LocationRoleConfig config = LocationRoleConfig{}
                                          .withRole("a", LocationRole::shop)
                                          .withRole("b", LocationRole::shop)
                                          .withDefault(LocationRole::shop, "b")
                                          .withDefault(LocationRole::bar, "a"); // a is no bar: ignored
    EXPECT_EQ(config.defaultShopId(), "b");
    EXPECT_EQ(config.defaultBarId(), std::nullopt);
    // The set limits which locations may be returned. The default "b" is outside it, so the first
    // permitted shop, "a", is given.
    EXPECT_EQ(config.defaultForRole(LocationRole::shop, QSet<QString>{"a"}), "a");
    // An empty set permits no location; it does not mean "no limit".
    EXPECT_EQ(config.defaultForRole(LocationRole::shop, QSet<QString>{}), std::nullopt);
    // Passing no role removes the location, and its default goes with it. defaultEntry() reports
    // only an explicit choice, whereas defaultShopId() goes on to the first remaining shop.
    const LocationRoleConfig removed = config.withRole("b", std::nullopt);
    EXPECT_FALSE(removed.defaultEntry(LocationRole::shop).has_value());
    EXPECT_EQ(removed.defaultShopId(), "a");
}

TEST(LocationRoleConfig, UnreadableTextGivesTheEmptyConfiguration)
{
    // The last text is valid JSON in the right shape, but its only role name is unknown, so both
    // entries are dropped and the result is just as empty.
    for (const char* text : {"", "not json", "[1]", R"({"roles":{"x":"office"},"defaults":{"office":"x"}})"}) {
        const LocationRoleConfig config = LocationRoleConfig::fromJson(text);
        EXPECT_TRUE(config.roles.isEmpty()) << text;
        EXPECT_TRUE(config.defaults.isEmpty()) << text;
        EXPECT_EQ(config.schemaVersion, 1);
        EXPECT_FALSE(config.migratedFromLegacy);
    }
}

TEST(LocationRoleConfig, ReadingFollowsTheStoredRules)
{
    // The numbers are the expected counts of roles and defaults, then the schema version. In the
    // first case "b" is dropped, leaving one role. Of three defaults only bar survives, although
    // "a" is a shop: reading does not check that the location holds the role. Version 1.9 is cut
    // to 1.
    const struct {
        const char* name;
        const char* json;
        int roles;
        int defaults;
        int schemaVersion;
        bool migrated;
    } cases[] = {
        {"unknown role names and empty default ids are dropped",
            R"({"roles":{"a":"shop","b":"office"},"defaults":{"shop":"","bar":"a","office":"a"},"schemaVersion":1.9})", 1,
            1, 1, false},
        {"a role value that is not text fails the whole reading", R"({"roles":{"a":"shop","b":3},"migratedFromLegacy":true})",
            0, 0, 1, false},
        {"a schema version that is not a number fails it", R"({"roles":{"a":"shop"},"schemaVersion":"1"})", 0, 0, 1,
            false},
        {"a schema version of 1e300 fails it", R"({"roles":{"a":"shop"},"schemaVersion":1e300})", 0, 0, 1, false},
        {"a schema version of -1e300 fails it", R"({"roles":{"a":"shop"},"schemaVersion":-1e300})", 0, 0, 1, false},
        {"a migrated flag that is not a bool fails it", R"({"roles":{"a":"shop"},"migratedFromLegacy":1})", 0, 0, 1,
            false},
        {"missing fields take their defaults", R"({"migratedFromLegacy":true})", 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed reading keeps nothing of what was valid. The case with role value 3 also sets
        // migratedFromLegacy to true, yet the flag comes back false and "a" is gone.
        const LocationRoleConfig config = LocationRoleConfig::fromJson(c.json);
        EXPECT_EQ(config.roles.size(), c.roles);
        EXPECT_EQ(config.defaults.size(), c.defaults);
        EXPECT_EQ(config.schemaVersion, c.schemaVersion);
        EXPECT_EQ(config.migratedFromLegacy, c.migrated);
    }
}

TEST(LocationRoleConfig, DefaultsOnlyForLocationsThatHoldTheRole)
{
    const LocationRoleConfig base = LocationRoleConfig{}.withRole("a", LocationRole::shop);
    // A default is refused both for a location holding another role and for one that is not
    // listed, and the configuration comes back equal.
    EXPECT_EQ(base.withDefault(LocationRole::bar, "a"), base);
    EXPECT_EQ(base.withDefault(LocationRole::shop, "z"), base);
    // A default whose location later took another role is ignored.
    const LocationRoleConfig moved = base.withRole("b", LocationRole::shop)
                                         .withDefault(LocationRole::shop, "b")
                                         .withRole("b", LocationRole::warehouse);
    EXPECT_EQ(moved.defaultShopId(), "a");
    EXPECT_EQ(moved.warehouseLocationIds(), QStringList{"b"});
}
